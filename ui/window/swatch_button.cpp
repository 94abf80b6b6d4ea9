#include "ui/window/swatch_button.h"

#include <QMouseEvent>
#include <QPainter>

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

void SwatchButton::mousePressEvent(QMouseEvent* event) { event->accept(); }

void SwatchButton::mouseDoubleClickEvent(QMouseEvent* event)
{
    releaseEndsDoubleClick_ = true;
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
