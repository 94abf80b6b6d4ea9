/*
 * Measures the frame with a throwaway window on a private X connection. frameExtents() creates the
 * window unmapped and, if the root's supported list holds the request, sends it and reads the
 * extents property, waiting for a change when it is not there yet. Without a result it maps the
 * same window and takes the property or, failing that, how much larger its outermost ancestor is.
 * Both waits run through waitForEvent(), which drops the events it passes over, so the order of
 * reads and waits matters.
 */
#include "ui/desktop/frame_extents.h"

#include <poll.h>
#include <xcb/xcb.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "ui/desktop/window_size.h"

namespace {

// A window manager that supports the request answers at once; one that says it does but never
// answers must not hold the start up for long.
constexpr std::chrono::milliseconds kAnswerWait(500);

// Where a probe window is put while it is shown: far off every screen.
constexpr int16_t kProbeOffScreen = -10000;

struct ConnectionCloser {
    void operator()(xcb_connection_t* connection) const { xcb_disconnect(connection); }
};
using Connection = std::unique_ptr<xcb_connection_t, ConnectionCloser>;

// A reply is the caller's to free. The deleter is a function pointer, so each owner must be given
// &std::free when it is built.
template <typename Reply>
using ReplyOwner = std::unique_ptr<Reply, decltype(&std::free)>;

xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    // The 1 asks for an existing atom only: a name nobody has interned gives XCB_ATOM_NONE, the
    // same as a failed reply.
    const ReplyOwner<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, uint16_t(std::strlen(name)), name), nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

bool supportedByWindowManager(xcb_connection_t* connection, xcb_window_t root, xcb_atom_t supported,
                              xcb_atom_t request)
{
    const ReplyOwner<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(connection,
                               xcb_get_property(connection, 0, root, supported, XCB_ATOM_ATOM, 0, 4096), nullptr),
        &std::free);
    // A property that is not set still gets a reply, with format 0, so this check covers absence
    // as well as items of another width.
    if (!reply || reply->format != 32)
        return false;
    const auto* atoms = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
    // The length is in bytes: 40 bytes are 10 atoms.
    const int count = xcb_get_property_value_length(reply.get()) / int(sizeof(xcb_atom_t));
    for (int i = 0; i < count; ++i) {
        if (atoms[i] == request)
            return true;
    }
    return false;
}

// left, right, top and bottom, once the window manager has set them.
std::optional<QSize> extentsOf(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t extents)
{
    const ReplyOwner<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(connection,
                               xcb_get_property(connection, 0, window, extents, XCB_ATOM_CARDINAL, 0, 4), nullptr),
        &std::free);
    // Four 32-bit values make 16 bytes; anything shorter counts as not set.
    if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 16)
        return std::nullopt;
    const auto* sides = static_cast<const uint32_t*>(xcb_get_property_value(reply.get()));
    // Sides of 4, 4, 30 and 4 give a size of 8 by 34.
    return QSize(int(sides[0] + sides[1]), int(sides[2] + sides[3]));
}

// The event is freed right after the call, so the predicate must not keep it. The deadline covers
// the whole wait: an unrelated event after 200 ms leaves 300 ms, not a fresh 500.
template <typename Wanted>
bool waitForEvent(xcb_connection_t* connection, Wanted wanted)
{
    const auto deadline = std::chrono::steady_clock::now() + kAnswerWait;
    pollfd readable{xcb_get_file_descriptor(connection), POLLIN, 0};
    for (;;) {
        // The library's queue is emptied before poll(): events read from the socket along with an
        // earlier reply are already in it, and the descriptor would not become readable for them.
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            const bool found = wanted(event);
            std::free(event);
            if (found)
                return true;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0 || xcb_connection_has_error(connection) || poll(&readable, 1, int(left.count())) <= 0)
            return false;
    }
}

bool waitForProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property)
{
    return waitForEvent(connection, [window, property](const xcb_generic_event_t* event) {
        // The mask removes the top bit, which marks events another client sent.
        return (event->response_type & 0x7F) == XCB_PROPERTY_NOTIFY &&
               reinterpret_cast<const xcb_property_notify_event_t*>(event)->window == window &&
               reinterpret_cast<const xcb_property_notify_event_t*>(event)->atom == property;
    });
}

// What the frame adds round the probe once the window manager has shown it: the window
// manager's own report where it gives one by then, else the size of the outermost window it
// put round the probe. A window nobody put anything round (no window manager) has no frame.
std::optional<QSize> shownFrame(xcb_connection_t* connection, xcb_window_t root, xcb_window_t window,
                                xcb_atom_t extents)
{
    if (std::optional<QSize> reported = extentsOf(connection, window, extents))
        return reported;
    xcb_window_t outermost = window;
    for (;;) {
        const ReplyOwner<xcb_query_tree_reply_t> tree(
            xcb_query_tree_reply(connection, xcb_query_tree(connection, outermost), nullptr), &std::free);
        if (!tree)
            return std::nullopt;
        // A frame may be several windows deep, so the climb ends at the root's direct child. With
        // no frame that is the probe itself, and the difference below is zero.
        if (tree->parent == root || tree->parent == XCB_WINDOW_NONE)
            break;
        outermost = tree->parent;
    }
    const ReplyOwner<xcb_get_geometry_reply_t> outer(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, outermost), nullptr), &std::free);
    const ReplyOwner<xcb_get_geometry_reply_t> inner(
        xcb_get_geometry_reply(connection, xcb_get_geometry(connection, window), nullptr), &std::free);
    if (!outer || !inner)
        return std::nullopt;
    // Geometry leaves the border out, and it lies on both sides: an outer window 808 wide with a
    // border of 1 round an inner one of 800 gives 10.
    return QSize(outer->width + 2 * outer->border_width - inner->width,
                 outer->height + 2 * outer->border_width - inner->height);
}

// Waits for the notice that the window is mapped, since a window manager may intercept the map
// request and put its frame round the window first.
bool waitForMap(xcb_connection_t* connection, xcb_window_t window)
{
    return waitForEvent(connection, [window](const xcb_generic_event_t* event) {
        return (event->response_type & 0x7F) == XCB_MAP_NOTIFY &&
               reinterpret_cast<const xcb_map_notify_event_t*>(event)->window == window;
    });
}

// A window manager that cannot say what its frame will be shows it once the window is shown:
// the probe is shown for that moment, far off the screen and out of the task bar and pager.
std::optional<QSize> frameOfShownProbe(xcb_connection_t* c, const xcb_screen_t& screen, xcb_window_t window,
                                       xcb_atom_t extents)
{
    const xcb_atom_t state = atom(c, "_NET_WM_STATE");
    const std::array<xcb_atom_t, 2> outOfTheWay = {atom(c, "_NET_WM_STATE_SKIP_TASKBAR"),
                                                  atom(c, "_NET_WM_STATE_SKIP_PAGER")};
    // Written before mapping, while a client may still set this property itself.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, state, XCB_ATOM_ATOM, 32, uint32_t(outOfTheWay.size()),
                        outOfTheWay.data());
    // WM_NORMAL_HINTS: a position the user gave, which window managers keep.
    constexpr uint32_t kUserPosition = 1;
    // The flags come first, then x and y. Fields whose flag is not set are ignored, so the rest
    // stay zero.
    std::array<int32_t, 18> hints{};
    hints[0] = kUserPosition;
    hints[1] = kProbeOffScreen;
    hints[2] = kProbeOffScreen;
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NORMAL_HINTS, XCB_ATOM_WM_SIZE_HINTS, 32,
                        uint32_t(hints.size()), hints.data());
    xcb_map_window(c, window);
    // Requests are buffered, and poll() does not send them: without the flush the wait would run
    // out.
    xcb_flush(c);
    return waitForMap(c, window) ? shownFrame(c, screen.root, window, extents) : std::nullopt;
}

}  // namespace

std::optional<QSize> frameExtents()
{
    const Connection connection(xcb_connect(nullptr, nullptr));
    if (xcb_connection_has_error(connection.get()))
        return std::nullopt;
    xcb_connection_t* c = connection.get();
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!screen)
        return std::nullopt;
    const xcb_atom_t request = atom(c, "_NET_REQUEST_FRAME_EXTENTS");
    const xcb_atom_t extents = atom(c, "_NET_FRAME_EXTENTS");

    const xcb_window_t window = xcb_generate_id(c);
    // Property changes serve waitForProperty(), structure changes waitForMap(). Selected at
    // creation, so no event is missed before a wait begins.
    const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, screen->root, kProbeOffScreen, kProbeOffScreen,
                      kClientWidth, kClientHeight, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_EVENT_MASK, &events);
    std::optional<QSize> frame;
    if (supportedByWindowManager(c, screen->root, atom(c, "_NET_SUPPORTED"), request)) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = request;
        // Goes to the root with the substructure masks, which is where a window manager listens;
        // the window it concerns is named in the message.
        xcb_send_event(c, 0, screen->root, XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
        xcb_flush(c);
        // Read before waiting, as the answer may be there already. One that comes after this read
        // still raises an event, which carries no value, so the property is read again.
        frame = extentsOf(c, window, extents);
        if (!frame && waitForProperty(c, window, extents))
            frame = extentsOf(c, window, extents);
    }
    // Also reached when the request went unanswered, so the two waits can add up to a second.
    if (!frame)
        frame = frameOfShownProbe(c, *screen, window, extents);
    xcb_destroy_window(c, window);
    xcb_flush(c);
    return frame;
}
