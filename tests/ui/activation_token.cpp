// Asks a Wayland compositor for an activation token, as a launcher does before it starts a
// program, and prints it. The compositor keeps the token for the program to use after this
// client has gone. Exit status 0 with the token on standard output; 1 when no compositor
// answers or it offers no activation. Usage: activation_token (WAYLAND_DISPLAY names the socket)
#include <wayland-client.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "xdg-activation-v1-client-protocol.h"

namespace {

struct Globals {
    xdg_activation_v1* activation = nullptr;
};

void announceGlobal(void* data, wl_registry* registry, uint32_t name, const char* interface, uint32_t)
{
    if (std::strcmp(interface, xdg_activation_v1_interface.name) == 0) {
        auto* globals = static_cast<Globals*>(data);
        globals->activation =
            static_cast<xdg_activation_v1*>(wl_registry_bind(registry, name, &xdg_activation_v1_interface, 1));
    }
}

void removeGlobal(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kRegistryListener = {announceGlobal, removeGlobal};

void tokenDone(void* data, xdg_activation_token_v1*, const char* token)
{
    *static_cast<std::string*>(data) = token;
}

const xdg_activation_token_v1_listener kTokenListener = {tokenDone};

int printToken(wl_display* display)
{
    Globals globals;
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistryListener, &globals);
    if (wl_display_roundtrip(display) < 0 || !globals.activation) {
        std::fputs("activation_token: the compositor offers no xdg_activation_v1\n", stderr);
        return 1;
    }
    std::string token;
    xdg_activation_token_v1* request = xdg_activation_v1_get_activation_token(globals.activation);
    xdg_activation_token_v1_add_listener(request, &kTokenListener, &token);
    xdg_activation_token_v1_commit(request);
    while (token.empty() && wl_display_dispatch(display) >= 0) {
    }
    xdg_activation_token_v1_destroy(request);
    xdg_activation_v1_destroy(globals.activation);
    wl_registry_destroy(registry);
    if (token.empty()) {
        std::fputs("activation_token: the compositor gave no token\n", stderr);
        return 1;
    }
    std::printf("%s\n", token.c_str());
    return 0;
}

}  // namespace

int main()
{
    wl_display* display = wl_display_connect(nullptr);
    if (!display) {
        std::fputs("activation_token: no Wayland compositor answers\n", stderr);
        return 1;
    }
    const int status = printToken(display);
    wl_display_roundtrip(display);  // the destroy requests reach the compositor before we go
    wl_display_disconnect(display);
    return status;
}
