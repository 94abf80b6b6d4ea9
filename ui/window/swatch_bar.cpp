#include "ui/window/swatch_bar.h"

#include <QGuiApplication>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QStyleHints>
#include <QToolTip>
#include <cmath>
#include <utility>

#include "ui/window/swatch_image.h"

QRect swatchRect(int index)
{
    return {(index % kSwatchesPerRow) * kSwatchPitch, (index / kSwatchesPerRow) * kSwatchPitch, kSwatchSize, kSwatchSize};
}

int swatchAt(QPoint pos)
{
    if (pos.x() < 0 || pos.y() < 0 || pos.x() % kSwatchPitch == kSwatchSize || pos.y() % kSwatchPitch == kSwatchSize)
        return kNoSwatch;
    const int column = pos.x() / kSwatchPitch;
    const int index = pos.y() / kSwatchPitch * kSwatchesPerRow + column;
    return column < kSwatchesPerRow && index < kPaletteSize ? index : kNoSwatch;
}

QString swatchName(int index) { return QStringLiteral("color %1").arg(index); }

SwatchBar::SwatchBar(const Swatches& swatches, QWidget* parent) : QWidget(parent), swatches_(swatches)
{
    setFixedSize(kSwatchBarWidth, kSwatchBarHeight);
}

bool SwatchBar::event(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    const auto* help = static_cast<QHelpEvent*>(event);
    const int index = swatchAt(help->pos());
    if (index == kNoSwatch) {
        // A gap has no tip of its own, as the background has none.
        event->ignore();
        return true;
    }
    // The tip goes once the pointer leaves the swatch, as it would leaving a control.
    QToolTip::showText(help->globalPos(), swatchName(index), this, swatchRect(index));
    return true;
}

void SwatchBar::paintEvent(QPaintEvent* event)
{
    // Drawn in logical pixels: a whole-number device pixel ratio enlarges it without smoothing.
    QPainter painter(this);
    for (int i = 0; i < kPaletteSize; ++i) {
        const QRect rect = swatchRect(i);
        if (event->region().intersects(rect))
            painter.drawImage(rect.topLeft(), toQImage(swatches_[i]));
    }
}

void SwatchBar::holdFrom(const QMouseEvent& event)
{
    if (event.buttons() == event.button())
        held_ = swatchAt(event.position().toPoint());
}

void SwatchBar::mousePressEvent(QMouseEvent* event)
{
    holdFrom(*event);
    if (held_ == kNoSwatch) {
        event->ignore();
        return;
    }
    // Some toolkit versions deliver the second press of a double click as a press too.
    if (!event->flags().testFlag(Qt::MouseEventCreatedDoubleClick))
        presses_[held_].first = {event->button(), event->timestamp(), event->globalPosition()};
    event->accept();
}

// The toolkit pairs presses for the whole window: the first click may have been on another
// swatch or control, and then this is a click. The second press may come only as this event.
void SwatchBar::mouseDoubleClickEvent(QMouseEvent* event)
{
    holdFrom(*event);
    if (held_ == kNoSwatch) {
        event->ignore();
        return;
    }
    SwatchPresses& presses = presses_[held_];
    const QStyleHints* hints = QGuiApplication::styleHints();
    const auto interval = quint64(hints->mouseDoubleClickInterval());
    const QPointF apart = event->globalPosition() - presses.first.at;
    const qreal distance = hints->mouseDoubleClickDistance();
    presses.releaseEndsDoubleClick = presses.first.button == event->button() &&
                                     event->timestamp() >= presses.first.time &&
                                     event->timestamp() - presses.first.time <= interval &&
                                     std::abs(apart.x()) <= distance && std::abs(apart.y()) <= distance;
    // Once paired, that press begins no further double click.
    presses.first = {};
    event->accept();
}

void SwatchBar::mouseReleaseEvent(QMouseEvent* event)
{
    const int index = held_;
    if (event->buttons() == Qt::NoButton)
        held_ = kNoSwatch;
    if (index == kNoSwatch) {
        event->ignore();
        return;
    }
    const bool doubleClick = std::exchange(presses_[index].releaseEndsDoubleClick, false);
    if (doubleClick || !swatchRect(index).contains(event->position().toPoint()))
        return;
    if (event->button() == Qt::LeftButton)
        emit clicked(index, Side::Left);
    else if (event->button() == Qt::RightButton)
        emit clicked(index, Side::Right);
}
