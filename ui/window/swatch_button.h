#pragma once

#include <QWidget>

#include "render/images.h"
#include "ui/editor/editor.h"

// One colour of the swatch bar: shows its swatch image unscaled and without border, and
// reports left and right clicks. QAbstractButton ignores the right button, hence a widget of
// its own.
class SwatchButton : public QWidget {
    Q_OBJECT
public:
    SwatchButton(const SwatchImage& swatch, QWidget* parent);

signals:
    void clicked(Side button);

protected:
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

    const SwatchImage& swatch_;
    // The release that ends a double click is the double click, not another click.
    bool releaseEndsDoubleClick_ = false;
    // This swatch's last press that began a click of its own: the toolkit's double click may
    // pair a press here with one on another control.
    Press firstPress_;
};
