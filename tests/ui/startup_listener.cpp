// Listens on an X display for startup-notification messages, as a desktop's launcher does,
// and prints each complete one on a line. Exits 0 once a "remove:" message for the given
// startup id has arrived, 1 when none came within the time limit or the display is gone.
// Usage: startup_listener STARTUP_ID SECONDS
// "ready" on the first line means it listens: a program started after it is heard.
#include <xcb/xcb.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

constexpr int kExitHeard = 0;
constexpr int kExitNotHeard = 1;
constexpr int kUsageError = 2;

xcb_atom_t internAtom(xcb_connection_t* connection, const char* name)
{
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, std::strlen(name), name);
    const std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

// A message is sent as a first client message and continuations of 20 bytes each, from one
// window, until a byte 0 ends it.
bool appendPart(std::string& message, const xcb_client_message_event_t& event)
{
    for (const char byte : event.data.data8) {
        if (byte == '\0')
            return true;
        message.push_back(byte);
    }
    return false;
}

bool removesStartup(const std::string& message, const std::string& startupId)
{
    return message.rfind("remove:", 0) == 0 &&
           message.find("ID=" + startupId) != std::string::npos;
}

// Prints each complete message until the one that removes the startup sequence.
int listen(xcb_connection_t* connection, xcb_window_t root, const std::string& startupId)
{
    const xcb_atom_t begin = internAtom(connection, "_NET_STARTUP_INFO_BEGIN");
    const xcb_atom_t more = internAtom(connection, "_NET_STARTUP_INFO");

    // Senders address the root window with the property-change mask.
    const uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(connection, root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(connection);
    std::puts("ready");
    std::fflush(stdout);

    std::map<xcb_window_t, std::string> partial;
    while (xcb_generic_event_t* generic = xcb_wait_for_event(connection)) {
        const std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> owned(generic, &std::free);
        if ((generic->response_type & ~0x80) != XCB_CLIENT_MESSAGE)
            continue;
        const auto& event = *reinterpret_cast<const xcb_client_message_event_t*>(generic);
        if (event.format != 8 || (event.type != begin && event.type != more))
            continue;
        std::string& message = partial[event.window];
        if (event.type == begin)
            message.clear();
        if (!appendPart(message, event))
            continue;
        std::printf("%s\n", message.c_str());
        std::fflush(stdout);
        if (removesStartup(message, startupId))
            return kExitHeard;
        partial.erase(event.window);
    }
    return kExitNotHeard;
}

}  // namespace

int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::fputs("usage: startup_listener STARTUP_ID SECONDS\n", stderr);
        return kUsageError;
    }
    std::signal(SIGALRM, [](int) { std::_Exit(kExitNotHeard); });
    alarm(static_cast<unsigned>(std::atoi(argv[2])));

    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(nullptr, &screenNumber);
    int status = kExitNotHeard;
    if (!xcb_connection_has_error(connection)) {
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
        for (int i = 0; i < screenNumber; ++i)
            xcb_screen_next(&screens);
        status = listen(connection, screens.data->root, argv[1]);
    }
    xcb_disconnect(connection);
    return status;
}
