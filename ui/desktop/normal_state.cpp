#include "ui/desktop/normal_state.h"

#include <QEvent>
#include <QGuiApplication>
#include <QWidget>
#include <QWindow>

namespace {

constexpr Qt::WindowStates kUnwantedStates = Qt::WindowMaximized | Qt::WindowFullScreen;

// A compositor that refuses the state never answers the request; frames held for one that
// accepts it are released when its answer comes, well within this.
constexpr int kNoAnswerMs = 1000;

// A Wayland compositor configures a size for each state and checks the frames against it.
bool framesAreCheckedAgainstState() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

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
    return false;
}

void NormalStateKeeper::stateReported(QWindow& window)
{
    const Qt::WindowStates states = window.windowStates();
    if (states & kUnwantedStates) {
        holdFrames();
        window.setWindowStates(states & ~kUnwantedStates);
    } else {
        releaseFrames();
    }
}

void NormalStateKeeper::holdFrames()
{
    if (!framesAreCheckedAgainstState())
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
