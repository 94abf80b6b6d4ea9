#include "ui/desktop/normal_state.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include "ui/desktop/surface_fit.h"
#include "ui/desktop/x11_state_deletion.h"

namespace {

constexpr Qt::WindowStates kUnwantedStates = Qt::WindowMaximized | Qt::WindowFullScreen;

// Frames are held only until the compositor configures a state the window can take; one that
// never answers gets the window's frames back after this, generous for a busy machine.
constexpr int kNoAnswerMs = 3000;

bool onWayland() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

}  // namespace

NormalStateKeeper::NormalStateKeeper(QWidget& window) : QObject(&window), window_(window)
{
    noAnswer_.setSingleShot(true);
    noAnswer_.setInterval(kNoAnswerMs);
    connect(&noAnswer_, &QTimer::timeout, this, &NormalStateKeeper::releaseFrames);
    window_.installEventFilter(this);
}

void NormalStateKeeper::watch(QWindow& window)
{
    watched_ = &window;
    window.installEventFilter(this);
    readDeletedStatesAsNone(window);
    // Emitted as soon as anything in the program asks for a state, before the desktop answers.
    connect(&window, &QWindow::windowStateChanged, this, [this](Qt::WindowState state) {
        if (kUnwantedStates.testFlag(state))
            holdFrames();
    });
}

bool NormalStateKeeper::eventFilter(QObject* watched, QEvent* event)
{
    // The window system's handle exists from the first show on; the state events it gets are
    // the states the desktop reports, before the widget hears of them.
    if (watched == &window_ && event->type() == QEvent::Show && !watched_ && window_.windowHandle())
        watch(*window_.windowHandle());
    else if (watched == watched_ && event->type() == QEvent::WindowStateChange)
        stateReported(*watched_);
    else if (watched == &window_ && event->type() == QEvent::Resize && onWayland())
        resized();
    return false;
}

void NormalStateKeeper::resized()
{
    centreClientInSurface(window_);
    // Painted once the resize is through.
    if (holdingFrames_ && watched_ && (watched_->windowStates() & kUnwantedStates) && !surfaceHasFixedSize(window_))
        QMetaObject::invokeMethod(this, &NormalStateKeeper::sizeConfigured, Qt::QueuedConnection);
}

void NormalStateKeeper::stateReported(QWindow& window)
{
    const Qt::WindowStates states = window.windowStates();
    if (!onWayland()) {
        if (states & kUnwantedStates)
            window.setWindowStates(states & ~kUnwantedStates);
        return;
    }
    if (!(states & kUnwantedStates)) {
        askedForNormal_ = false;
        askedForFullScreen_ = false;
        keepSurfaceFixed(window_);
        releaseFrames();
        return;
    }
    // The size the compositor configured reaches the window after its state: nothing may be
    // painted before both are in.
    holdFrames();
    letSurfaceTakeAnySize(window_);
    QMetaObject::invokeMethod(this, [this, &window] { fitWaylandState(window); }, Qt::QueuedConnection);
}

void NormalStateKeeper::fitWaylandState(QWindow& window)
{
    const Qt::WindowStates states = window.windowStates();
    if (!(states & kUnwantedStates))
        return;
    if (!surfaceHasFixedSize(window_)) {
        sizeConfigured();
        return;
    }
    // The toolkit kept the fixed size against the configured one.
    if (states.testFlag(Qt::WindowFullScreen)) {
        // A compositor configures full screen at the size of the screen the window is on.
        window_.resize(window_.screen()->geometry().size());
    } else if (!askedForFullScreen_) {
        // The size of a maximised window is the compositor's to know, and it answers no
        // request for the normal state until a frame of that size is committed. Full screen
        // is a request it answers with a new configure.
        askedForFullScreen_ = true;
        window.setWindowStates(Qt::WindowFullScreen);
    }
}

// Called once the window has the size configured for its state.
void NormalStateKeeper::sizeConfigured()
{
    releaseFrames();
    if (watched_)
        askForNormalOnce(*watched_);
}

void NormalStateKeeper::askForNormalOnce(QWindow& window)
{
    if (askedForNormal_)
        return;
    askedForNormal_ = true;
    // The compositor compares the request with the last state committed.
    window_.repaint();
    window.setWindowStates(Qt::WindowNoState);
}

void NormalStateKeeper::holdFrames()
{
    if (!onWayland())
        return;
    noAnswer_.start();
    if (holdingFrames_)
        return;
    holdingFrames_ = true;
    window_.setUpdatesEnabled(false);
}

void NormalStateKeeper::releaseFrames()
{
    noAnswer_.stop();
    if (!holdingFrames_)
        return;
    holdingFrames_ = false;
    window_.setUpdatesEnabled(true);
}
