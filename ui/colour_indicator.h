#pragma once

#include <QFrame>

#include "picture/palette.h"
#include "render/images.h"

// A colour part of the status bar: the swatch image of one colour under a raised border.
class ColourIndicator : public QFrame {
    Q_OBJECT
public:
    ColourIndicator(const Swatches& swatches, QWidget* parent);

    void setIndex(PaletteIndex index);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const Swatches& swatches_;
    PaletteIndex index_ = 0;
};
