#pragma once

#include <QFont>
#include <QObject>
#include <QSize>
#include <functional>

#include "ui/desktop/frame_hold.h"

class QWidget;

// Keeps a fixed-size window whole on whichever screen it is on. Each screen has its own whole
// scale; when the window comes onto another screen, its text takes the desktop's size there,
// and the window takes the size its layout then needs, in the new screen's device pixels, with
// size hints to match. fixedSize gives that size in the window's own pixels.
class ScreenFollower : public QObject {
public:
    ScreenFollower(QWidget& window, std::function<QSize()> fixedSize);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow(bool screenChanged);
    void resized();
    bool screenChangeUnderway() const;

    QWidget& window_;
    std::function<QSize()> fixedSize_;
    QFont desktopFont_;
    bool watchingScreen_ = false;
    QSize fixed_;
    FrameHold frames_;
};
