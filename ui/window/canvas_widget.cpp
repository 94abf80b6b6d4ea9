#include "ui/window/canvas_widget.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTimerEvent>
#include <QVarLengthArray>
#include <cmath>
#include <memory>
#include <utility>

#include "render/renderer.h"
#include "ui/desktop/application.h"

CanvasWidget::CanvasWidget(const Picture& picture, const ShownCanvas& shown, FramePacer& pacer, QWidget* parent)
    : QWidget(parent),
      picture_(picture),
      shown_(shown),
      band_(std::make_unique_for_overwrite<CanvasBand>()),
      bandImage_(reinterpret_cast<const uchar*>(band_->pixels.data()), kViewWidth, kViewCellPixels,
                 kViewWidth * int(sizeof(CanvasPixel)), QImage::Format_RGB32),
      pacer_(pacer)
{
    setFixedSize(kViewWidth, kViewHeight);
    setMouseTracking(true);
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void CanvasWidget::showChanged(const CanvasRegion& changed)
{
    if (changed.count == 0)
        return;
    // Under a fractional factor the toolkit's surface would bring back edges of an older frame
    // round the cells repainted alone.
    if (toolkitFactorIsFractional()) {
        update();
        return;
    }
    QRegion region;
    // The rectangles come banded, top to bottom and left to right, as QRegion keeps them.
    // Those of one band are repainted as one: the cells between them cost less to draw again
    // than a clip of several rectangles costs the painter, and the flush sends fewer of them.
    QVarLengthArray<QRect, 64> rects;
    for (int i = 0; i < changed.count; ++i) {
        const PixelRect& r = changed.rects[i];
        const QRect rect(r.x, r.y, r.width, r.height);
        if (!rects.isEmpty() && rects.back().top() == rect.top() && rects.back().height() == rect.height())
            rects.back().setRight(rect.right());
        else
            rects.append(rect);
    }
    region.setRects(rects.constData(), int(rects.size()));
    update(region);
}

void CanvasWidget::paintEvent(QPaintEvent* event)
{
    // Logical pixels 1:1; a whole-number device pixel ratio enlarges cells without smoothing.
    // Only the parts asked for are drawn, a cell row at a time through one band in the
    // toolkit's native format, so each reaches the surface as a plain copy.
    const QRect canvasRect = rect();
    QPainter painter(this);
    const QRegion& region = event->region();
    // Within a clip of several rectangles the painter blends an image span by span; within
    // one rectangle it copies it.
    const bool clipEach = region.rectCount() > 1;
    for (const QRect& asked : region) {
        const QRect part = asked & canvasRect;
        if (part.isEmpty())
            continue;
        if (clipEach)
            painter.setClipRect(part);
        const int firstCell = part.left() / kViewCellPixels;
        const int endCell = part.right() / kViewCellPixels + 1;
        for (int row = part.top() / kViewCellPixels; row <= part.bottom() / kViewCellPixels; ++row) {
            const QRect bandRect(0, row * kViewCellPixels, kViewWidth, kViewCellPixels);
            const QRect target = part & bandRect;
            drawCanvasCells(picture_, shown_, row, firstCell, endCell, *band_);
            painter.drawImage(target.topLeft(), bandImage_, target.translated(0, -bandRect.top()));
        }
    }
}

void CanvasWidget::mousePressEvent(QMouseEvent* event) { press(event); }

// The second press of a double click arrives as a double-click event; it captures like a press.
void CanvasWidget::mouseDoubleClickEvent(QMouseEvent* event) { press(event); }

void CanvasWidget::press(QMouseEvent* event)
{
    reportHeldMove();
    if (event->buttons() == event->button())
        captured_ = true;
    remember(event->position());
    report(event->position(), CanvasEventKind::Other, event->buttons());
}

void CanvasWidget::mouseReleaseEvent(QMouseEvent* event)
{
    reportHeldMove();
    CanvasEventKind kind = CanvasEventKind::Other;
    if (captured_ && isOnCanvas(event->position())) {
        if (event->button() == Qt::LeftButton)
            kind = CanvasEventKind::LeftClick;
        else if (event->button() == Qt::RightButton)
            kind = CanvasEventKind::RightClick;
    }
    if (event->buttons() == Qt::NoButton)
        captured_ = false;
    remember(event->position());
    report(event->position(), kind, event->buttons());
}

void CanvasWidget::mouseMoveEvent(QMouseEvent* event)
{
    const bool entering = std::exchange(entering_, false);
    remember(event->position());
    if (!entering && event->buttons() == Qt::NoButton)
        return holdMove(event->position());
    reportHeldMove();
    report(event->position(), entering ? CanvasEventKind::Other : CanvasEventKind::Move, event->buttons());
}

void CanvasWidget::holdMove(QPointF pos)
{
    heldMove_ = pos;
    if (heldMoveTimer_.isActive())
        return;
    // A move in a quiet frame is shown at once, and its repaint takes the frame.
    const int wait = pacer_.msToNextFrame();
    if (wait == 0)
        reportHeldMove();
    else
        heldMoveTimer_.start(wait, Qt::PreciseTimer, this);
}

void CanvasWidget::reportHeldMove()
{
    heldMoveTimer_.stop();
    if (const std::optional<QPointF> pos = std::exchange(heldMove_, std::nullopt))
        report(*pos, CanvasEventKind::Move, Qt::NoButton);
}

void CanvasWidget::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != heldMoveTimer_.timerId())
        return QWidget::timerEvent(event);
    reportHeldMove();
    pacer_.showNow();
}

void CanvasWidget::wheelEvent(QWheelEvent* event)
{
    reportHeldMove();
    remember(event->position());
    report(event->position(), CanvasEventKind::Other, event->buttons());
}

void CanvasWidget::enterEvent(QEnterEvent*)
{
    reportHeldMove();
    // The first movement after entering is the entering event itself.
    entering_ = true;
    uncapturedInside_ = false;
    seenSinceEnter_ = false;
}

void CanvasWidget::leaveEvent(QEvent*)
{
    reportHeldMove();
    entering_ = false;
    // Reported where the pointer was last seen on the canvas. An enter followed at once by a
    // leave, with no pointer event between (as the toolkit sends when the pointer first comes
    // into the window elsewhere), never touched the canvas and is not reported.
    if (!seenSinceEnter_)
        return;
    seenSinceEnter_ = false;
    report(lastPos_, CanvasEventKind::Other, QGuiApplication::mouseButtons());
}

void CanvasWidget::uncapturedMove(QPointF pos, Qt::MouseButtons buttons)
{
    reportHeldMove();
    if (captured_)
        return;
    const bool inside = isOnCanvas(pos);
    if (!inside && !uncapturedInside_)
        return;
    const bool crossing = inside != uncapturedInside_;
    uncapturedInside_ = inside;
    report(pos, crossing ? CanvasEventKind::Other : CanvasEventKind::Move, buttons);
}

void CanvasWidget::uncapturedRelease(QPointF pos, Qt::MouseButtons buttons)
{
    reportHeldMove();
    if (captured_)
        return;
    if (uncapturedInside_ && isOnCanvas(pos))
        report(pos, CanvasEventKind::Other, buttons);
    if (buttons == Qt::NoButton)
        uncapturedInside_ = false;
}

void CanvasWidget::windowPressed(Qt::MouseButton button, Qt::MouseButtons buttons)
{
    reportHeldMove();
    if (buttons != button)
        return;
    captured_ = false;
    uncapturedInside_ = false;
}

bool CanvasWidget::isOnCanvas(QPointF pos) const
{
    return pos.x() >= 0 && pos.y() >= 0 && pos.x() < kViewWidth && pos.y() < kViewHeight;
}

void CanvasWidget::report(QPointF pos, CanvasEventKind kind, Qt::MouseButtons buttons)
{
    // The pixel under the pointer; floor keeps fractional positions just left of or above the
    // canvas at -1 rather than rounding them onto it.
    emit canvasEvent({static_cast<int>(std::floor(pos.x())), static_cast<int>(std::floor(pos.y())), kind,
                      buttons.testFlag(Qt::LeftButton), buttons.testFlag(Qt::RightButton)});
}
