#include "ui/desktop/frame_centring.h"

#include <QEvent>
#include <QScreen>
#include <QWidget>

FrameCentring::FrameCentring(QWidget& window) : QObject(&window), window_(window)
{
    centreFrame();
    window_.installEventFilter(this);
}

bool FrameCentring::eventFilter(QObject* watched, QEvent* event)
{
    // The window manager reports its frame with the move that puts the window inside it.
    const bool placed = event->type() == QEvent::Move || event->type() == QEvent::Resize;
    if (watched == &window_ && placed && window_.isVisible() && window_.frameGeometry().size() != window_.size()) {
        window_.removeEventFilter(this);
        centreFrame();
    }
    return false;
}

void FrameCentring::centreFrame()
{
    const QRect available = window_.screen()->availableGeometry();
    const QSize frame = window_.frameGeometry().size();
    // A top-level window's position is its frame's.
    window_.move(available.x() + (available.width() - frame.width()) / 2,
                 available.y() + (available.height() - frame.height()) / 2);
}
