#pragma once

#include <QFrame>
#include <QString>

#include "picture/palette.h"
#include "render/images.h"
#include "ui/editor/editor.h"

// How the status bar names a side's colour, in its tip and to a screen reader: "Left:12".
QString colourReading(Side side, PaletteIndex index);

// A colour part of the status bar: the swatch image of one side's colour under a raised border.
class ColourIndicator : public QFrame {
    Q_OBJECT
public:
    ColourIndicator(const Swatches& swatches, Side side, QWidget* parent);

    void setIndex(PaletteIndex index);
    QString reading() const { return colourReading(side_, index_); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const Swatches& swatches_;
    const Side side_;
    PaletteIndex index_ = 0;
};
