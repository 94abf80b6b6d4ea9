#pragma once

#include <QWidget>
#include <array>

#include "render/images.h"
#include "ui/editor/editor.h"

inline constexpr int kSwatchPitch = kSwatchSize + 1;  // a one-pixel gap of background between swatches
inline constexpr int kSwatchesPerRow = 36;
inline constexpr int kSwatchRows = (kPaletteSize + kSwatchesPerRow - 1) / kSwatchesPerRow;
inline constexpr int kSwatchBarWidth = (kSwatchesPerRow - 1) * kSwatchPitch + kSwatchSize;
inline constexpr int kSwatchBarHeight = (kSwatchRows - 1) * kSwatchPitch + kSwatchSize;
inline constexpr int kNoSwatch = -1;

// Where a swatch lies in the bar, and the swatch at a point of it: none in a gap or outside.
QRect swatchRect(int index);
int swatchAt(QPoint pos);
// A swatch's tip, and its name to a screen reader: "color 12".
QString swatchName(int index);

// The palette's colours in rows of 36: each swatch image unscaled and without border, the gaps
// left to the background. Reports left and right clicks on a swatch as 72 controls of their
// own would, one widget being far cheaper to create, show and pass over. QAbstractButton
// ignores the right button, hence no buttons.
class SwatchBar : public QWidget {
    Q_OBJECT
public:
    SwatchBar(const Swatches& swatches, QWidget* parent);

signals:
    void clicked(int index, Side button);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    struct Press {
        Qt::MouseButton button = Qt::NoButton;
        quint64 time = 0;
        QPointF at;  // global
    };
    struct SwatchPresses {
        // This swatch's last press that began a click of its own: the toolkit's double click
        // may pair a press here with one on another control.
        Press first;
        // The release that ends a double click is the double click, not another click.
        bool releaseEndsDoubleClick = false;
    };

    // A first button down takes the swatch under it.
    void holdFrom(const QMouseEvent& event);

    const Swatches& swatches_;
    // The toolkit gives a drag to the control its first button went down on; here that is
    // the swatch it went down on, or none for a gap, which belongs to the background.
    int held_ = kNoSwatch;
    std::array<SwatchPresses, kPaletteSize> presses_{};
};
