#include "ui/desktop/launch_feedback.h"

#include <QEvent>
#include <QGuiApplication>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <QWindow>

namespace {

constexpr const char* kActivationTokenVariable = "XDG_ACTIVATION_TOKEN";

bool onWayland() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

// The toolkit's Wayland platform sends the token with its activation request, and takes it
// out of the environment then.
void activateWithToken(QWindow* window)
{
    if (!qEnvironmentVariableIsEmpty(kActivationTokenVariable))
        window->requestActivate();
}

// After the event loop has finished the first expose: the window has its first frame then, and
// a compositor ignores activation of a surface it has not mapped yet.
void activateAfterThisEvent(QWindow* window)
{
    QTimer::singleShot(0, window, [window] { activateWithToken(window); });
}

class FirstExposeWatcher : public QObject {
public:
    explicit FirstExposeWatcher(QWindow* window) : QObject(window), window_(window) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == window_ && event->type() == QEvent::Expose && window_->isExposed()) {
            window_->removeEventFilter(this);
            activateAfterThisEvent(window_);
            deleteLater();
        }
        return false;
    }

private:
    QWindow* window_;
};

}  // namespace

void useActivationTokenOnFirstShow(QWidget& window)
{
    QWindow* handle = window.windowHandle();
    if (!handle || !onWayland() || qEnvironmentVariableIsEmpty(kActivationTokenVariable))
        return;
    if (handle->isExposed()) {
        activateAfterThisEvent(handle);
        return;
    }
    handle->installEventFilter(new FirstExposeWatcher(handle));
}
