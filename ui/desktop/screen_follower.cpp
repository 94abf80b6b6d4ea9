#include "ui/desktop/screen_follower.h"

#include <QApplication>
#include <QEvent>
#include <QFontDatabase>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#include "ui/desktop/desktop_text.h"

namespace {

// A window manager that never gives the window its size back gets its frames back after this,
// generous for a busy machine.
constexpr int kSizeNeverCameMs = 3000;

bool onWayland() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

}  // namespace

ScreenFollower::ScreenFollower(QWidget& window, std::function<QSize()> fixedSize)
    : QObject(&window),
      window_(window),
      fixedSize_(std::move(fixedSize)),
      desktopFont_(QFontDatabase::systemFont(QFontDatabase::GeneralFont)),
      frames_(window, kSizeNeverCameMs)
{
    follow(false);
    window_.installEventFilter(this);
}

bool ScreenFollower::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == &window_ && event->type() == QEvent::Resize)
        resized();
    if (watched != &window_ || event->type() != QEvent::Show)
        return false;
    // The controls take their sizes from the text once polished, just before the window shows.
    follow(false);
    // The native window, whose screen changes, exists by then.
    if (!watchingScreen_ && window_.windowHandle()) {
        watchingScreen_ = true;
        connect(window_.windowHandle(), &QWindow::screenChanged, this, [this] { follow(true); });
    }
    return false;
}

void ScreenFollower::follow(bool screenChanged)
{
    const double textScale = window_.screen() ? desktopTextScale(*window_.screen()) : 1.0;
    QFont font = desktopFont_;
    if (desktopFont_.pointSizeF() > 0)
        font.setPointSizeF(desktopFont_.pointSizeF() * textScale);
    else
        font.setPixelSize(int(desktopFont_.pixelSize() * textScale + 0.5));
    // Menus and tooltips are windows of their own: they take the application's font. The
    // window is given it too, so that its size below is measured with the new text at once.
    if (font != QApplication::font())
        QApplication::setFont(font);
    if (font != window_.font())
        window_.setFont(font);
    const QSize size = fixedSize_();
    fixed_ = size;
    // The toolkit keeps a fixed size in the window's own pixels, but may leave the native
    // window and its size hints at the old screen's device pixels: a size different for a
    // moment makes it send both again.
    // On Wayland the surface keeps its size in the window's own pixels on every output, and a
    // size that changed for a moment would be a frame the compositor checks against its state.
    if (!screenChanged || onWayland()) {
        window_.setFixedSize(size);
        return;
    }
    // An X window manager holds the window to its old size hints: they are lifted first, and
    // the size asked again once the window system has them.
    frames_.hold();
    window_.setMinimumSize(0, 0);
    window_.setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    window_.resize(size + QSize(0, 1));
    QTimer::singleShot(0, this, [this, size] { window_.setFixedSize(size); });
}

// Moved onto a screen of another scale, the X window keeps its device pixels for a moment, and
// the toolkit lays the window out at that size in the new screen's pixels, before the window
// has the new screen's ratio: a frame of it would show part of the layout squeezed over the
// rest. A size a window manager gives on the same screen is drawn as it comes. On Wayland the
// window's size never follows the output's scale, and the normal state keeper holds frames
// against a compositor's size.
void ScreenFollower::resized()
{
    if (onWayland() || !window_.isVisible())
        return;
    if (window_.size() == fixed_)
        frames_.release();
    else if (frames_.holding() || screenChangeUnderway())
        frames_.hold();
}

// The window lies on another screen than it has, or has its screen but not yet that screen's
// ratio.
bool ScreenFollower::screenChangeUnderway() const
{
    const QScreen* screen = window_.screen();
    const QScreen* under = QGuiApplication::screenAt(window_.geometry().center());
    return (under && under != screen) || (screen && window_.devicePixelRatio() != screen->devicePixelRatio());
}
