/*
 * Draws one side's current palette colour as a framed swatch and announces its reading when the
 * index changes.
 */
#include "ui/window/colour_indicator.h"

#include <QPainter>

#include "ui/window/accessible_controls.h"
#include "ui/window/swatch_image.h"

QString colourReading(Side side, PaletteIndex index)
{
    // Index 12 on the left reads "Left:12".
    return QStringLiteral("%1:%2").arg(side == Side::Left ? QStringLiteral("Left") : QStringLiteral("Right")).arg(int(index));
}

ColourIndicator::ColourIndicator(const Swatches& swatches, Side side, QWidget* parent)
    : QFrame(parent), swatches_(swatches), side_(side)
{
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(1);
}

void ColourIndicator::setIndex(PaletteIndex index)
{
    if (index == index_)
        return;
    // Stored before the announcement, since a screen reader may ask for the name in response.
    index_ = index;
    update();
    // The reading is the indicator's accessible name.
    announceNameChange(this);
}

void ColourIndicator::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // Centred vertically; the frame is drawn afterwards so the swatch can't cover it.
    painter.drawImage(QPoint(0, (height() - kSwatchSize) / 2), toQImage(swatches_[index_]));
    drawFrame(&painter);
}
