#include "ui/window/swatch_button.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QStyleHints>
#include <cmath>

#include "ui/window/swatch_image.h"

SwatchButton::SwatchButton(const SwatchImage& swatch, QWidget* parent) : QWidget(parent), swatch_(swatch)
{
    setFixedSize(kSwatchSize, kSwatchSize);
}

void SwatchButton::paintEvent(QPaintEvent*)
{
    // Drawn in logical pixels: a whole-number device pixel ratio enlarges it without smoothing.
    QPainter(this).drawImage(QPoint(0, 0), toQImage(swatch_));
}

void SwatchButton::mousePressEvent(QMouseEvent* event)
{
    // Some toolkit versions deliver the second press of a double click as a press too.
    if (!event->flags().testFlag(Qt::MouseEventCreatedDoubleClick))
        firstPress_ = {event->button(), event->timestamp(), event->globalPosition()};
    event->accept();
}

// The toolkit pairs presses for the whole window: the first click may have been on another
// control, and then this is a click.
void SwatchButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QStyleHints* hints = QGuiApplication::styleHints();
    const auto interval = quint64(hints->mouseDoubleClickInterval());
    const QPointF apart = event->globalPosition() - firstPress_.at;
    const qreal distance = hints->mouseDoubleClickDistance();
    releaseEndsDoubleClick_ = firstPress_.button == event->button() && event->timestamp() >= firstPress_.time &&
                              event->timestamp() - firstPress_.time <= interval && std::abs(apart.x()) <= distance &&
                              std::abs(apart.y()) <= distance;
    // Once paired, that press begins no further double click.
    firstPress_ = {};
    event->accept();
}

void SwatchButton::mouseReleaseEvent(QMouseEvent* event)
{
    const bool doubleClick = releaseEndsDoubleClick_;
    releaseEndsDoubleClick_ = false;
    if (doubleClick || !rect().contains(event->position().toPoint()))
        return;
    if (event->button() == Qt::LeftButton)
        emit clicked(Side::Left);
    else if (event->button() == Qt::RightButton)
        emit clicked(Side::Right);
}
