#include "ui/desktop/x11_state_deletion.h"

#include <QAbstractNativeEventFilter>
#include <QGuiApplication>
#include <QObject>
#include <QWindow>
#include <xcb/xcb.h>

namespace {

class StateDeletionFilter : public QObject, public QAbstractNativeEventFilter {
public:
    StateDeletionFilter(QWindow& window, xcb_atom_t netWmState)
        : QObject(&window), window_(xcb_window_t(window.winId())), netWmState_(netWmState)
    {
        qApp->installNativeEventFilter(this);
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (eventType != "xcb_generic_event_t")
            return false;
        auto* event = static_cast<xcb_generic_event_t*>(message);
        if ((event->response_type & ~0x80) != XCB_PROPERTY_NOTIFY)
            return false;
        auto* property = reinterpret_cast<xcb_property_notify_event_t*>(event);
        // The toolkit handles the event once this returns: as a new value, it reads the
        // property, finds none, and reports the normal state.
        if (property->window == window_ && property->atom == netWmState_ && property->state == XCB_PROPERTY_DELETE)
            property->state = XCB_PROPERTY_NEW_VALUE;
        return false;
    }

private:
    xcb_window_t window_;
    xcb_atom_t netWmState_;
};

}  // namespace

void readDeletedStatesAsNone(QWindow& window)
{
    // Other platforms may offer the X11 interface too, without an X11 connection of theirs.
    const auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>();
    if (QGuiApplication::platformName() != QLatin1String("xcb") || !x11 || !x11->connection())
        return;
    xcb_connection_t* connection = x11->connection();
    static constexpr char kName[] = "_NET_WM_STATE";
    xcb_intern_atom_reply_t* reply =
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof kName - 1, kName), nullptr);
    if (!reply)
        return;
    new StateDeletionFilter(window, reply->atom);
    free(reply);
}
