#include "ui/desktop/title_bar_owner.h"

#include <wayland-client.h>

#include <QByteArray>
#include <QGuiApplication>
#include <cstring>

namespace {

// The global a compositor offers where it draws the title bars of the windows that ask it to;
// the toolkit asks whenever the global is there.
constexpr const char* kDecorationManager = "zxdg_decoration_manager_v1";
constexpr const char* kToolkitDecorationOff = "QT_WAYLAND_DISABLE_WINDOWDECORATION";
constexpr const char* kPlatformVariable = "QT_QPA_PLATFORM";

bool undecoratedCompositor = false;

void noteGlobal(void* data, wl_registry*, uint32_t, const char* interface, uint32_t)
{
    if (std::strcmp(interface, kDecorationManager) == 0)
        *static_cast<bool*>(data) = true;
}

void ignoreRemovedGlobal(void*, wl_registry*, uint32_t) {}

constexpr wl_registry_listener kRegistryListener = {noteGlobal, ignoreRemovedGlobal};

// Whether a compositor answered, and if so whether it decorates windows.
enum class Compositor { None, Decorates, LeavesItToClients };

Compositor askCompositor()
{
    // The same compositor the toolkit connects to: WAYLAND_DISPLAY, or the default socket.
    wl_display* display = wl_display_connect(nullptr);
    if (!display)
        return Compositor::None;
    bool offered = false;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistryListener, &offered);
    const bool answered = wl_display_roundtrip(display) >= 0;
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    if (!answered)
        return Compositor::None;
    return offered ? Compositor::Decorates : Compositor::LeavesItToClients;
}

// Only where a Wayland socket can be named: without one the client library prints its own
// complaint, and the program's start-up failure must stay one line.
bool waylandSocketNamed(const QByteArray& platform)
{
    const QByteArray socket = qgetenv("WAYLAND_DISPLAY");
    if (socket.startsWith('/'))
        return true;
    const bool waylandAsked = !socket.isEmpty() || platform.contains("wayland") || qgetenv("XDG_SESSION_TYPE") == "wayland";
    return waylandAsked && !qgetenv("XDG_RUNTIME_DIR").isEmpty();
}

bool toolkitMayUseWayland()
{
    const QByteArray platform = qgetenv(kPlatformVariable);
    return (platform.isEmpty() || platform.contains("wayland")) && waylandSocketNamed(platform);
}

}  // namespace

void chooseTitleBarOwner()
{
    undecoratedCompositor = toolkitMayUseWayland() && askCompositor() == Compositor::LeavesItToClients;
    if (undecoratedCompositor)
        qputenv(kToolkitDecorationOff, "1");
}

TitleBarOwner titleBarOwner()
{
    const bool onWayland = QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    return onWayland && undecoratedCompositor ? TitleBarOwner::Program : TitleBarOwner::Desktop;
}
