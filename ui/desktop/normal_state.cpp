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

NormalStateKeeper::NormalStateKeeper(QWidget& window) : QObject(&window), window_(window), frames_(window, kNoAnswerMs)
{
    window_.installEventFilter(this);
}

void NormalStateKeeper::watch(QWindow& window)
{
    watched_ = &window;
    window.installEventFilter(this);
    readDeletedStatesAsNone(window);
    // Emitted as soon as anything in the program asks for a state, before the desktop answers,
    // and again for each state the desktop reports.
    connect(&window, &QWindow::windowStateChanged, this, [this, &window](Qt::WindowState state) {
        if (!kUnwantedStates.testFlag(state) || keeperAsking_ || window.windowStates() == reported_)
            return;
        holdFrames();
        programAsked_ = true;
        QMetaObject::invokeMethod(this, &NormalStateKeeper::programAskedForState, Qt::QueuedConnection);
    });
}

void NormalStateKeeper::programAskedForState()
{
    // A state the program asked for, such as the maximise button of the toolkit's own title
    // bar: the compositor has not answered yet, so a change of the size limits is still
    // checked against the normal state, and the answer can come at any size.
    if (programAsked_ && onWayland())
        letSurfaceTakeAnySize(window_);
    programAsked_ = false;
}

bool NormalStateKeeper::eventFilter(QObject* watched, QEvent* event)
{
    // The window system's handle exists from the first show on; the state events it gets are
    // the states the desktop reports, before the widget hears of them.
    if (watched == &window_ && event->type() == QEvent::Show && !watched_ && window_.windowHandle())
        watch(*window_.windowHandle());
    else if (watched == watched_ && event->type() == QEvent::WindowStateChange) {
        // The signal for a reported state comes before this event or after it.
        reported_ = watched_->windowStates();
        programAsked_ = false;
        stateReported(*watched_);
    }
    else if (watched == &window_ && event->type() == QEvent::Resize && onWayland())
        resized();
    return false;
}

void NormalStateKeeper::resized()
{
    centreClientInSurface(window_);
    if (!watched_)
        return;
    if (!frames_.holding()) {
        keepFixedAgainstSuggestion();
        return;
    }
    const bool fixed = surfaceHasFixedSize(window_);
    // Painted once the resize is through.
    if ((watched_->windowStates() & kUnwantedStates) && !fixed)
        QMetaObject::invokeMethod(this, &NormalStateKeeper::sizeConfigured, Qt::QueuedConnection);
    else if (!(watched_->windowStates() & kUnwantedStates) && fixed)
        releaseFrames();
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
        askedToLeave_ = {};
        askedForFullScreen_ = false;
        // A frame drawn before the window has its fixed size back would be the whole surface
        // of the state it left, and the compositor would show a corner of it as the window.
        if (surfaceHasFixedSize(window_))
            releaseFrames();
        else
            holdFrames();
        // Once every event of this configure is in: a compositor may have configured another
        // state already, which the window must keep the size of.
        QMetaObject::invokeMethod(this, &NormalStateKeeper::keepFixedWhileNormal, Qt::QueuedConnection);
        return;
    }
    // The size the compositor configured reaches the window after its state: nothing may be
    // painted before both are in.
    holdFrames();
    QMetaObject::invokeMethod(this, [this, &window] { fitWaylandState(window); }, Qt::QueuedConnection);
}

// In the normal state a configured size is only a suggestion, which the toolkit takes: sway
// suggests the size of a small output for a floating window taller than it. The window keeps
// its fixed size, so no part of its layout is squeezed under another. The toolkit paints the
// surface the configure exposed before the size is back, so frames are held until it is.
void NormalStateKeeper::keepFixedAgainstSuggestion()
{
    const bool fixedLimits = window_.minimumSize() == window_.maximumSize();
    if (!fixedLimits || surfaceHasFixedSize(window_) || (watched_->windowStates() & kUnwantedStates))
        return;
    holdFrames();
    QMetaObject::invokeMethod(this, [this] { window_.resize(window_.minimumSize()); }, Qt::QueuedConnection);
}

void NormalStateKeeper::keepFixedWhileNormal()
{
    if (!watched_ || (watched_->windowStates() & kUnwantedStates))
        return;
    keepSurfaceFixed(window_);
    // Otherwise once the window system has resized the window.
    if (surfaceHasFixedSize(window_))
        releaseFrames();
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
    // The toolkit kept the fixed size against the configured one. Changing the size limits
    // commits the surface, which a compositor checks against the state it configured.
    if (states.testFlag(Qt::WindowFullScreen)) {
        // A full-screen surface may be smaller than configured, and the configured size is
        // that of the screen the window is on.
        letSurfaceTakeAnySize(window_);
        window_.resize(window_.screen()->geometry().size());
    } else if (!askedForFullScreen_) {
        // A maximised one must have the size configured, which is the compositor's to know,
        // and the compositor answers no request for the normal state until a frame of it is
        // committed. Full screen is a request it answers with a new configure.
        askedForFullScreen_ = true;
        keeperAsking_ = true;
        window.setWindowStates(Qt::WindowFullScreen);
        keeperAsking_ = false;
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
    // A compositor that answers with the same state again insists on it; one that answers
    // with another state has left part of it.
    const Qt::WindowStates states = window.windowStates() & kUnwantedStates;
    if (states == askedToLeave_)
        return;
    askedToLeave_ = states;
    // The compositor compares the request with the last state committed.
    window_.repaint();
    // The toolkit may draw a frame as soon as it takes the normal state, before the state
    // reaches the window: that frame would be the large surface again.
    holdFrames();
    window.setWindowStates(Qt::WindowNoState);
}

void NormalStateKeeper::holdFrames()
{
    if (onWayland())
        frames_.hold();
}

void NormalStateKeeper::releaseFrames() { frames_.release(); }
