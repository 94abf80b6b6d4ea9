// A window manager of the oldest kind, for tests: it puts a frame of a fixed size round every
// window it shows, and says nothing of it beforehand. It names itself as desktops' window
// managers do (_NET_SUPPORTING_WM_CHECK) but supports nothing else, so a program learns its
// frame only from the windows round its own once shown.
// Usage: framing_window_manager SIDE TITLE
//   SIDE   the frame's width at the left, the right and the foot of a window
//   TITLE  its height above the window
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

namespace {

// Added up, a frame widens a window by twice the side and heightens it by the title plus one side:
// with side 4 and title 20, a 100x100 window gets a 108x124 frame.
struct Frame {
    uint16_t side;
    uint16_t title;
};

// xcb hands out replies from malloc and leaves freeing them to the caller. The deleter is a
// function pointer, so it must be passed in beside each reply.
template <typename Reply>
using ReplyOwner = std::unique_ptr<Reply, decltype(&std::free)>;

// Waits for the server's answer. The 0 asks for the atom to be created if no program has used the
// name yet, so XCB_ATOM_NONE comes back only when no reply arrives.
xcb_atom_t atom(xcb_connection_t* c, const char* name)
{
    const ReplyOwner<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(name)), name), nullptr), &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// Clients follow the property on the root to the check window and expect to find the same property
// there, pointing to itself, which is why both carry it. The window is never mapped, and lasts as
// long as the connection.
void nameItself(xcb_connection_t* c, const xcb_screen_t& screen)
{
    const xcb_window_t check = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, check, screen.root, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    const xcb_atom_t supportingCheck = atom(c, "_NET_SUPPORTING_WM_CHECK");
    for (xcb_window_t window : {screen.root, check})
        xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, supportingCheck, XCB_ATOM_WINDOW, 32, 1, &check);
    // The list of supported hints holds the check's own atom and no more, so a client finds no
    // frame hint in it to ask for.
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, screen.root, atom(c, "_NET_SUPPORTED"), XCB_ATOM_ATOM, 32, 1,
                        &supportingCheck);
}

class WindowManager {
public:
    WindowManager(xcb_connection_t* c, const xcb_screen_t& screen, Frame frame) : c_(c), screen_(screen), frame_(frame)
    {
    }

    void handle(const xcb_generic_event_t* event)
    {
        // The top bit marks an event another client sent with SendEvent. Masked off, such an event
        // is handled like the server's own.
        switch (event->response_type & 0x7F) {
        case XCB_MAP_REQUEST:
            show(reinterpret_cast<const xcb_map_request_event_t*>(event)->window);
            break;
        case XCB_CONFIGURE_REQUEST:
            configure(*reinterpret_cast<const xcb_configure_request_event_t*>(event));
            break;
        // Destroying a frame also brings notices that name the frame itself. Frames are values in
        // frames_, not keys, so dropFrame finds nothing for them and returns.
        case XCB_UNMAP_NOTIFY:
            dropFrame(reinterpret_cast<const xcb_unmap_notify_event_t*>(event)->window, true);
            break;
        case XCB_DESTROY_NOTIFY:
            dropFrame(reinterpret_cast<const xcb_destroy_notify_event_t*>(event)->window, false);
            break;
        default:
            break;
        }
        // xcb buffers requests, and waiting for the next event does not send them.
        xcb_flush(c_);
    }

private:
    // Frames a window on its first map request, or on the first after its frame was dropped. The
    // frame takes the place the window asked for and the window moves inside: with side 4 and
    // title 20, one at 50,60 ends up at 54,80 on the screen.
    void show(xcb_window_t window)
    {
        if (frames_.count(window) == 0) {
            const ReplyOwner<xcb_get_geometry_reply_t> geometry(
                xcb_get_geometry_reply(c_, xcb_get_geometry(c_, window), nullptr), &std::free);
            if (!geometry)
                return;
            const xcb_window_t frame = xcb_generate_id(c_);
            // Once reparented, the window is no longer a child of the root, so the frame must
            // select the same events for its later requests and notices to keep arriving.
            const uint32_t values[] = {screen_.black_pixel,
                                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY};
            xcb_create_window(c_, XCB_COPY_FROM_PARENT, frame, screen_.root, geometry->x, geometry->y,
                              uint16_t(geometry->width + 2 * frame_.side),
                              uint16_t(geometry->height + frame_.title + frame_.side), 0,
                              XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT,
                              XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);
            // Should this program end, the server puts windows in the save set back on the root
            // instead of destroying them along with the frames.
            xcb_change_save_set(c_, XCB_SET_MODE_INSERT, window);
            xcb_reparent_window(c_, window, frame, int16_t(frame_.side), int16_t(frame_.title));
            frames_[window] = frame;
            xcb_map_window(c_, frame);
        }
        xcb_map_window(c_, window);
    }

    // Sizes are the window's own; a position is its frame's.
    void configure(const xcb_configure_request_event_t& request)
    {
        const auto framed = frames_.find(request.window);
        if (framed == frames_.end()) {
            passOn(request);
            return;
        }
        const ReplyOwner<xcb_get_geometry_reply_t> geometry(
            xcb_get_geometry_reply(c_, xcb_get_geometry(c_, request.window), nullptr), &std::free);
        if (!geometry)
            return;
        // A size the request leaves out keeps its present value, since the frame's size is worked
        // out from both.
        const uint32_t width = request.value_mask & XCB_CONFIG_WINDOW_WIDTH ? request.width : geometry->width;
        const uint32_t height = request.value_mask & XCB_CONFIG_WINDOW_HEIGHT ? request.height : geometry->height;
        const uint32_t size[] = {width, height};
        xcb_configure_window(c_, request.window, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, size);
        const uint32_t frameSize[] = {width + 2 * frame_.side, height + frame_.title + frame_.side};
        xcb_configure_window(c_, framed->second, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, frameSize);
        if (request.value_mask & (XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y)) {
            const uint32_t position[] = {uint32_t(int32_t(request.x)), uint32_t(int32_t(request.y))};
            xcb_configure_window(c_, framed->second, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, position);
        }
    }

    // For windows without a frame, such as those not yet shown. Stacking is left out of what is
    // passed on.
    void passOn(const xcb_configure_request_event_t& request)
    {
        // The server reads the values packed in the order of the mask's bits, lowest first, so the
        // tests below must keep this order. A mask of x and width alone fills values[0] and
        // values[1].
        uint32_t values[7];
        int count = 0;
        const uint16_t mask = request.value_mask & ~uint16_t(XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE);
        if (mask & XCB_CONFIG_WINDOW_X)
            values[count++] = uint32_t(int32_t(request.x));
        if (mask & XCB_CONFIG_WINDOW_Y)
            values[count++] = uint32_t(int32_t(request.y));
        if (mask & XCB_CONFIG_WINDOW_WIDTH)
            values[count++] = request.width;
        if (mask & XCB_CONFIG_WINDOW_HEIGHT)
            values[count++] = request.height;
        if (mask & XCB_CONFIG_WINDOW_BORDER_WIDTH)
            values[count++] = request.border_width;
        xcb_configure_window(c_, request.window, mask, values);
    }

    // A window hidden goes back to the screen before its frame goes, or it would go with it.
    void dropFrame(xcb_window_t window, bool stillThere)
    {
        const auto framed = frames_.find(window);
        if (framed == frames_.end())
            return;
        // A destroyed window's id is no longer valid, so only a hidden one is moved.
        if (stillThere)
            xcb_reparent_window(c_, window, screen_.root, 0, 0);
        xcb_destroy_window(c_, framed->second);
        frames_.erase(framed);
    }

    xcb_connection_t* c_;
    const xcb_screen_t& screen_;
    Frame frame_;
    // From a client's window to its frame, held from show() until the window is unmapped or
    // destroyed.
    std::map<xcb_window_t, xcb_window_t> frames_;
};

}  // namespace

int main(int argc, char* argv[])
{
    if (argc != 3) {
        std::fputs("usage: framing_window_manager SIDE TITLE\n", stderr);
        return 2;
    }
    const Frame frame{uint16_t(std::atoi(argv[1])), uint16_t(std::atoi(argv[2]))};
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    // xcb_connect returns a connection object even when it fails, so the error has to be asked
    // for.
    if (xcb_connection_has_error(c)) {
        std::fputs("framing_window_manager: no X server\n", stderr);
        return 1;
    }
    const xcb_screen_t& screen = *xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const uint32_t redirect = XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    // The server lets only one client at a time select substructure redirect on a window, so an
    // error here means the role is taken. The checked call waits for the answer, and nameItself
    // runs only after it succeeds.
    if (xcb_generic_error_t* error =
            xcb_request_check(c, xcb_change_window_attributes_checked(c, screen.root, XCB_CW_EVENT_MASK, &redirect))) {
        std::free(error);
        std::fputs("framing_window_manager: another window manager runs\n", stderr);
        return 1;
    }
    nameItself(c, screen);
    // handle() flushes only after an event, so what nameItself left in the buffer has to go out
    // before the first wait.
    xcb_flush(c);
    WindowManager manager(c, screen, frame);
    // The wait returns null once the connection is broken, as when the server shuts down, and this
    // ends the program with 0.
    while (xcb_generic_event_t* event = xcb_wait_for_event(c)) {
        manager.handle(event);
        std::free(event);
    }
    return 0;
}
