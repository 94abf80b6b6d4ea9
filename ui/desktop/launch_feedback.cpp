#include "ui/desktop/launch_feedback.h"

#include <QByteArray>
#include <QEvent>
#include <QGuiApplication>
#include <QObject>
#include <QTimer>
#include <QWidget>
#include <QWindow>
#include <utility>

namespace {

constexpr const char* kActivationTokenVariable = "XDG_ACTIVATION_TOKEN";

bool onWayland() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

// The toolkit's Wayland platform sends the token from the environment with its activation
// request, and takes it out of the environment then.
void activateWithToken(QWindow* window, const QByteArray& token)
{
    qputenv(kActivationTokenVariable, token);
    window->requestActivate();
}

// After the event loop has finished the first expose: the window has its first frame then.
void activateAfterThisEvent(QWindow* window, const QByteArray& token)
{
    QTimer::singleShot(0, window, [window, token] { activateWithToken(window, token); });
}

class FirstExposeWatcher : public QObject {
public:
    FirstExposeWatcher(QWindow* window, QByteArray token) : QObject(window), window_(window), token_(std::move(token)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == window_ && event->type() == QEvent::Expose && window_->isExposed()) {
            window_->removeEventFilter(this);
            activateAfterThisEvent(window_, token_);
            deleteLater();
        }
        return false;
    }

private:
    QWindow* window_;
    QByteArray token_;
};

// A widget has its window once it is being shown: its show event comes before the window is.
class FirstShowWatcher : public QObject {
public:
    FirstShowWatcher(QWidget& widget, QByteArray token) : QObject(&widget), widget_(widget), token_(std::move(token)) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == &widget_ && event->type() == QEvent::Show && widget_.windowHandle()) {
            widget_.removeEventFilter(this);
            QWindow* handle = widget_.windowHandle();
            if (handle->isExposed())
                activateAfterThisEvent(handle, token_);
            else
                handle->installEventFilter(new FirstExposeWatcher(handle, token_));
            deleteLater();
        }
        return false;
    }

private:
    QWidget& widget_;
    QByteArray token_;
};

}  // namespace

void useActivationTokenOnFirstShow(QWidget& window)
{
    if (!onWayland() || qEnvironmentVariableIsEmpty(kActivationTokenVariable))
        return;
    const QByteArray token = qgetenv(kActivationTokenVariable);
    qunsetenv(kActivationTokenVariable);
    window.installEventFilter(new FirstShowWatcher(window, token));
}
