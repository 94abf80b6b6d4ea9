/*
 * Draws the swatch of the current palette index; setIndex schedules a repaint when that index
 * changes.
 */
#include "ui/colour_indicator.h"

#include <QPainter>

#include "ui/swatch_image.h"

ColourIndicator::ColourIndicator(const Swatches& swatches, QWidget* parent) : QFrame(parent), swatches_(swatches)
{
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
}

void ColourIndicator::setIndex(PaletteIndex index)
{
    if (index == index_)
        return;
    index_ = index;
    update();
}

void ColourIndicator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(QPoint(0, (height() - kSwatchSize) / 2), toQImage(swatches_[index_]));
    // Comes after the image, which starts at x 0 and would otherwise cover the left border.
    drawFrame(&painter);
}
