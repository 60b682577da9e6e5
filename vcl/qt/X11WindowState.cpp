/*
 * Reads and changes window manager properties of a top-level window directly over Qt's xcb
 * connection. Both public functions get the connection from Connection() and turn names into atoms
 * with Atom(). Where either is missing they give up quietly: Withdrawn() answers true and
 * SetWindowState() does nothing. Atom lookups and property reads wait for the server's reply, so a
 * call costs several round trips.
 */
#include "vcl/qt/X11WindowState.h"

#include <QGuiApplication>
#include <QWidget>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>
#include <xcb/xcb.h>

namespace vcl::qt::x11 {

namespace {

// A reply from xcb is allocated with malloc and belongs to the caller, hence std::free. An empty
// pointer means the request failed.
template <class T> using Reply = std::unique_ptr<T, decltype(&std::free)>;

// The 0 (only_if_exists) makes the server create an unknown atom, so XCB_ATOM_NONE comes back only
// when the request itself fails.
xcb_atom_t Atom(xcb_connection_t* connection, const char* name) {
    Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name),
                              nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

xcb_window_t Root(xcb_connection_t* connection, xcb_window_t window) {
    Reply<xcb_query_tree_reply_t> tree(
        xcb_query_tree_reply(connection, xcb_query_tree(connection, window), nullptr), &std::free);
    return tree ? tree->root : xcb_window_t(XCB_WINDOW_NONE);
}

xcb_connection_t* Connection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    // The offscreen platform answers for X11 too, without a connection.
    return x11 ? x11->connection() : nullptr;
}

} // namespace

bool Withdrawn(QWidget* window) {
    xcb_connection_t* connection = Connection();
    // Testing for a native window first matters: winId() below would otherwise create one just to
    // answer the question.
    if (!connection || !window || !window->testAttribute(Qt::WA_WState_Created)) {
        return true;
    }
    const auto id = static_cast<xcb_window_t>(window->winId());
    const xcb_atom_t wmState = Atom(connection, "WM_STATE");
    if (wmState == XCB_ATOM_NONE) {
        return true;
    }
    // WM_STATE is both the property's name and its type. The length 2 counts 32-bit units: the
    // state and the icon window.
    Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, id, wmState, wmState, 0, 2), nullptr),
        &std::free);
    // A property that is gone still gives a reply, with format 0 and no values.
    if (!reply || reply->format != 32 || reply->value_len < 1) {
        return true;
    }
    // 0 is WithdrawnState; a normal (1) or iconic (3) window is still managed, so the answer is
    // false.
    return *static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get())) == 0;
}

void SetWindowState(QWidget* window, const char* atomName, bool on) {
    xcb_connection_t* connection = Connection();
    if (!connection || !window) {
        return;
    }
    // For a widget without a native window winId() creates one, so the property can be written
    // before the first show.
    const auto id = static_cast<xcb_window_t>(window->winId());
    const xcb_atom_t netWmState = Atom(connection, "_NET_WM_STATE");
    const xcb_atom_t state = Atom(connection, atomName);
    if (netWmState == XCB_ATOM_NONE || state == XCB_ATOM_NONE) {
        return;
    }
    if (window->isVisible()) {
        // EWMH: a mapped window's state changes by a client message to the root window.
        xcb_client_message_event_t event{};
        event.response_type = XCB_CLIENT_MESSAGE;
        event.format = 32;
        event.window = id;
        event.type = netWmState;
        event.data.data32[0] = on ? 1 : 0; // _NET_WM_STATE_ADD or _NET_WM_STATE_REMOVE
        event.data.data32[1] = state;
        event.data.data32[3] = 1; // from a normal application
        xcb_send_event(connection, 0, Root(connection, id),
                       XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                       reinterpret_cast<const char*>(&event));
    } else {
        // Read, edit and replace the whole list, so the other states already set on the window
        // survive.
        Reply<xcb_get_property_reply_t> reply(
            xcb_get_property_reply(
                connection, xcb_get_property(connection, 0, id, netWmState, XCB_ATOM_ATOM, 0, 1024),
                nullptr),
            &std::free);
        std::vector<xcb_atom_t> atoms;
        if (reply && reply->format == 32 && reply->type == XCB_ATOM_ATOM) {
            auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(reply.get()));
            atoms.assign(values, values + reply->value_len);
        }
        // Removing before adding keeps the atom unique: switching B on in {A, B} gives {A, B}
        // again, switching it off gives {A}.
        atoms.erase(std::remove(atoms.begin(), atoms.end(), state), atoms.end());
        if (on) {
            atoms.push_back(state);
        }
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, netWmState, XCB_ATOM_ATOM, 32,
                            static_cast<std::uint32_t>(atoms.size()), atoms.data());
    }
    // xcb only queues requests; without the flush the change could wait until something else sends
    // the queue.
    xcb_flush(connection);
}

} // namespace vcl::qt::x11
