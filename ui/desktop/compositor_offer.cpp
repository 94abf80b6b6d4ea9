#include "ui/desktop/compositor_offer.h"

#include <dlfcn.h>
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

// The client library is loaded only where the toolkit may use Wayland: on X11 it would cost
// its resident pages and its relocations at every start. Its calls go through the few entry
// points the protocol's inline wrappers are made of.
struct WaylandClient {
    void* library = nullptr;
    wl_display* (*connect)(const char*) = nullptr;
    int (*roundtrip)(wl_display*) = nullptr;
    void (*disconnect)(wl_display*) = nullptr;
    wl_proxy* (*marshalFlags)(wl_proxy*, uint32_t, const wl_interface*, uint32_t, uint32_t, ...) = nullptr;
    int (*addListener)(wl_proxy*, void (**)(void), void*) = nullptr;
    uint32_t (*version)(wl_proxy*) = nullptr;
    void (*destroy)(wl_proxy*) = nullptr;
    const wl_interface* registryInterface = nullptr;
    const wl_interface* outputInterface = nullptr;

    WaylandClient() = default;
    WaylandClient(const WaylandClient&) = delete;
    WaylandClient& operator=(const WaylandClient&) = delete;
    ~WaylandClient()
    {
        if (library)
            dlclose(library);
    }

    template <typename Entry>
    bool find(Entry& entry, const char* name)
    {
        entry = reinterpret_cast<Entry>(dlsym(library, name));
        return entry != nullptr;
    }

    bool load()
    {
        library = dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_LOCAL);
        return library && find(connect, "wl_display_connect") && find(roundtrip, "wl_display_roundtrip") &&
               find(disconnect, "wl_display_disconnect") && find(marshalFlags, "wl_proxy_marshal_flags") &&
               find(addListener, "wl_proxy_add_listener") && find(version, "wl_proxy_get_version") &&
               find(destroy, "wl_proxy_destroy") && find(registryInterface, "wl_registry_interface") &&
               find(outputInterface, "wl_output_interface");
    }

    wl_registry* registryOf(wl_display* display) const
    {
        auto* proxy = reinterpret_cast<wl_proxy*>(display);
        return reinterpret_cast<wl_registry*>(
            marshalFlags(proxy, WL_DISPLAY_GET_REGISTRY, registryInterface, version(proxy), 0, nullptr));
    }

    wl_output* bindOutput(wl_registry* registry, uint32_t id, uint32_t boundVersion) const
    {
        return reinterpret_cast<wl_output*>(marshalFlags(reinterpret_cast<wl_proxy*>(registry), WL_REGISTRY_BIND,
                                                         outputInterface, boundVersion, 0, id,
                                                         outputInterface->name, boundVersion, nullptr));
    }

    template <typename Proxy, typename Listener>
    void listen(Proxy* proxy, const Listener& listener, void* data) const
    {
        addListener(reinterpret_cast<wl_proxy*>(proxy),
                    reinterpret_cast<void (**)(void)>(const_cast<Listener*>(&listener)), data);
    }

    void releaseOutput(wl_output* output) const
    {
        auto* proxy = reinterpret_cast<wl_proxy*>(output);
        if (version(proxy) >= WL_OUTPUT_RELEASE_SINCE_VERSION)
            marshalFlags(proxy, WL_OUTPUT_RELEASE, nullptr, version(proxy), WL_MARSHAL_FLAG_DESTROY);
        else
            destroy(proxy);
    }
};

struct Output {
    wl_output* proxy = nullptr;
    CompositorOutput told;
};

struct Registry {
    explicit Registry(const WaylandClient& loaded) : client(loaded) {}
    const WaylandClient& client;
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
    else if (std::strcmp(interface, seen->client.outputInterface->name) == 0) {
        auto output = std::make_unique<Output>();
        output->proxy = seen->client.bindOutput(registry, id, std::min(version, kNamedOutputVersion));
        seen->client.listen(output->proxy, kOutputListener, output.get());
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
    // Without the library the toolkit cannot use Wayland either.
    WaylandClient client;
    if (!client.load())
        return told;
    // The same compositor the toolkit connects to: WAYLAND_DISPLAY, or the default socket.
    wl_display* display = client.connect(nullptr);
    if (!display)
        return told;
    Registry seen(client);
    wl_registry* registry = client.registryOf(display);
    client.listen(registry, kRegistryListener, &seen);
    // The first round trip lists the globals; the second brings what each output tells.
    const bool answered = client.roundtrip(display) >= 0 && client.roundtrip(display) >= 0;
    for (const std::unique_ptr<Output>& output : seen.outputs) {
        if (answered && output->told.pixels.isValid())
            told.outputs.push_back(output->told);
        client.releaseOutput(output->proxy);
    }
    told.answered = answered;
    told.takesFractionalScales = answered && seen.fractionalScales && seen.viewporter;
    told.decoratesWindows = answered && seen.decorationManager;
    client.destroy(reinterpret_cast<wl_proxy*>(registry));
    client.disconnect(display);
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
