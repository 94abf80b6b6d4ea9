#include "ui/window/frame_pacer.h"

#include <QCoreApplication>
#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QTimerEvent>
#include <QWidget>
#include <cmath>

namespace {

constexpr double kUsualRefreshHz = 60;

}  // namespace

int displayFrameMs(const QWidget& widget)
{
    const QScreen* screen = widget.screen();
    const double hz = screen && screen->refreshRate() > 1 ? screen->refreshRate() : kUsualRefreshHz;
    return std::max(1, int(std::lround(1000 / hz)));
}

int FrameSlot::wait(const QWidget& widget)
{
    const qint64 left = since_.isValid() ? displayFrameMs(widget) - since_.elapsed() : 0;
    if (left <= 0) {
        since_.start();
        return 0;
    }
    return int(left);
}

FramePacer::FramePacer(QWidget& window)
    : QObject(&window), window_(window), onWayland_(QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
{
}

bool FramePacer::surfaceTakesAnySize() const
{
    return onWayland_ && window_.minimumSize() != window_.maximumSize();
}


bool FramePacer::holdsBack()
{
    // While the window's surface may take the size a Wayland compositor configured for a
    // maximised or full-screen state, the next frame is the answer the compositor waits for
    // before it gives the normal state back. Before that, with its size still fixed, a frame
    // held for its display frame gives the window the time to lift its limits first.
    if (delivering_ || surfaceTakesAnySize())
        return false;
    if (timer_.isActive())
        return true;
    const int wait = slot_.wait(window_);
    if (wait == 0)
        return false;
    timer_.start(wait, Qt::PreciseTimer, this);
    return true;
}

void FramePacer::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != timer_.timerId())
        return QObject::timerEvent(event);
    timer_.stop();
    slot_.take();
    delivering_ = true;
    QEvent request(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(&window_, &request);
    delivering_ = false;
}
