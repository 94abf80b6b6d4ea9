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

int FrameSlot::left(const QWidget& widget) const
{
    return since_.isValid() ? int(std::max<qint64>(0, displayFrameMs(widget) - since_.elapsed())) : 0;
}

int FrameSlot::wait(const QWidget& widget)
{
    const int ms = left(widget);
    if (ms == 0)
        since_.start();
    return ms;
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
    // held for its display frame gives the window the time to lift its limits first. A
    // repaint that goes out takes the frame either way: pointer moves wait for the next.
    if (delivering_ || surfaceTakesAnySize()) {
        slot_.take();
        return false;
    }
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
    deliverHeld();
}

// The toolkit takes a request it sent as on its way until the window has repainted, so a held
// one is sent again by hand.
void FramePacer::deliverHeld()
{
    delivering_ = true;
    QEvent request(QEvent::UpdateRequest);
    QCoreApplication::sendEvent(&window_, &request);
    delivering_ = false;
}

void FramePacer::showNow()
{
    if (timer_.isActive()) {
        timer_.stop();
        deliverHeld();
        return;
    }
    delivering_ = true;
    QCoreApplication::sendPostedEvents(&window_, QEvent::UpdateRequest);
    delivering_ = false;
}
