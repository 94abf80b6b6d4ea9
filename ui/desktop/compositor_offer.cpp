#include "ui/desktop/compositor_offer.h"

#include <wayland-client.h>

#include <QByteArray>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

namespace {

constexpr const char* kFractionalScaleManager = "wp_fractional_scale_manager_v1";
// The global a compositor offers where it draws the title bars of the windows that ask it to;
// the toolkit asks whenever the global is there.
constexpr const char* kDecorationManager = "zxdg_decoration_manager_v1";
constexpr const char* kPlatformVariable = "QT_QPA_PLATFORM";
constexpr const char* kViewporter = "wp_viewporter";
// The version that names the output, as the toolkit names its screen.
constexpr uint32_t kNamedOutputVersion = 4;
// The fractional-scale protocol tells a surface its scale in 120ths.
constexpr double kScaleSteps = 120;

struct Output {
    wl_output* proxy = nullptr;
    CompositorOutput told;
};

struct Registry {
    bool fractionalScales = false;
    bool viewporter = false;
    bool decorationManager = false;
    // Each output keeps its place: its listener holds its address.
    std::vector<std::unique_ptr<Output>> outputs;
};

void noteGeometry(void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*, const char*, int32_t) {}

void noteMode(void* data, wl_output*, uint32_t flags, int32_t width, int32_t height, int32_t)
{
    if (flags & WL_OUTPUT_MODE_CURRENT)
        static_cast<Output*>(data)->told.pixels = QSize(width, height);
}

void noteDone(void*, wl_output*) {}
void noteScale(void*, wl_output*, int32_t) {}

void noteName(void* data, wl_output*, const char* name)
{
    static_cast<Output*>(data)->told.name = QString::fromUtf8(name);
}

void noteDescription(void*, wl_output*, const char*) {}

constexpr wl_output_listener kOutputListener = {noteGeometry, noteMode, noteDone, noteScale, noteName, noteDescription};

void noteGlobal(void* data, wl_registry* registry, uint32_t id, const char* interface, uint32_t version)
{
    auto* seen = static_cast<Registry*>(data);
    if (std::strcmp(interface, kFractionalScaleManager) == 0)
        seen->fractionalScales = true;
    else if (std::strcmp(interface, kViewporter) == 0)
        seen->viewporter = true;
    else if (std::strcmp(interface, kDecorationManager) == 0)
        seen->decorationManager = true;
    else if (std::strcmp(interface, wl_output_interface.name) == 0) {
        auto output = std::make_unique<Output>();
        output->proxy = static_cast<wl_output*>(
            wl_registry_bind(registry, id, &wl_output_interface, std::min(version, kNamedOutputVersion)));
        wl_output_add_listener(output->proxy, &kOutputListener, output.get());
        seen->outputs.push_back(std::move(output));
    }
}

void ignoreRemovedGlobal(void*, wl_registry*, uint32_t) {}

constexpr wl_registry_listener kRegistryListener = {noteGlobal, ignoreRemovedGlobal};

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

CompositorOffer askCompositor()
{
    CompositorOffer told;
    if (!toolkitMayUseWayland())
        return told;
    // The same compositor the toolkit connects to: WAYLAND_DISPLAY, or the default socket.
    wl_display* display = wl_display_connect(nullptr);
    if (!display)
        return told;
    Registry seen;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistryListener, &seen);
    // The first round trip lists the globals; the second brings what each output tells.
    const bool answered = wl_display_roundtrip(display) >= 0 && wl_display_roundtrip(display) >= 0;
    for (const std::unique_ptr<Output>& output : seen.outputs) {
        if (answered && output->told.pixels.isValid())
            told.outputs.push_back(output->told);
        if (wl_output_get_version(output->proxy) >= WL_OUTPUT_RELEASE_SINCE_VERSION)
            wl_output_release(output->proxy);
        else
            wl_output_destroy(output->proxy);
    }
    told.answered = answered;
    told.takesFractionalScales = answered && seen.fractionalScales && seen.viewporter;
    told.decoratesWindows = answered && seen.decorationManager;
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return told;
}

std::optional<double> outputScaleOf(const CompositorOffer& told, const QString& name, QSize units)
{
    if (!told.takesFractionalScales || units.isEmpty())
        return std::nullopt;
    const auto named = std::find_if(told.outputs.begin(), told.outputs.end(),
                                    [&name](const CompositorOutput& output) { return output.name == name; });
    const CompositorOutput* output = named != told.outputs.end() ? &*named
                                     : told.outputs.size() == 1  ? &told.outputs.front()
                                                                 : nullptr;
    if (!output)
        return std::nullopt;
    const double across = std::round(kScaleSteps * output->pixels.width() / units.width()) / kScaleSteps;
    const double down = std::round(kScaleSteps * output->pixels.height() / units.height()) / kScaleSteps;
    if (across != down)
        return std::nullopt;
    return across;
}
