#include "ui/desktop/frame_hold.h"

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
}
