#include "ui/desktop/frame_hold.h"

#include <QCoreApplication>
#include <QEvent>
#include <QWidget>

FrameHold::FrameHold(QWidget& window, int timeoutMs) : window_(window)
{
    timeout_.setSingleShot(true);
    timeout_.setInterval(timeoutMs);
    QObject::connect(&timeout_, &QTimer::timeout, &timeout_, [this] { release(); });
}

void FrameHold::hold()
{
    timeout_.start();
    if (holding_)
        return;
    holding_ = true;
    window_.setUpdatesEnabled(false);
}

void FrameHold::release()
{
    timeout_.stop();
    if (!holding_)
        return;
    holding_ = false;
    window_.setUpdatesEnabled(true);
    // A repaint that came while the frames were held leaves its region marked, and the
    // toolkit takes a marked region for one whose repaint is already on its way: it sends
    // none for the updates that follow, and the window would never be drawn again.
    QCoreApplication::postEvent(&window_, new QEvent(QEvent::UpdateRequest), Qt::LowEventPriority);
}
