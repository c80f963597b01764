// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop/x11_server.h"

#include <QGuiApplication>
#include <QRegion>
#include <QWindow>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>
#include <xcb/shape.h>
#include <xcb/xcb.h>
#include <xcb/xproto.h>

namespace platform {

namespace {

// xcb hands out replies as malloc'ed blocks that the caller frees, so each reply is held with
// std::free as its deleter; a null reply is never passed to it.
template <typename Reply> using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

xcb_connection_t* QtConnection()
{
    // qGuiApp is null before the application object exists, and nativeInterface gives null when Qt
    // runs on another platform plugin. Both end as a null connection, which each caller answers in
    // its own way.
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

// The selection's atom on `connection`, interned once (one connection a
// process); XCB_ATOM_NONE when the server does not answer.
xcb_atom_t CompositorSelection(xcb_connection_t* connection)
{
    // Only a successful answer is kept: after a failed one the atom is still XCB_ATOM_NONE, so the
    // next call asks again.
    static xcb_atom_t atom = XCB_ATOM_NONE;
    if (atom != XCB_ATOM_NONE) {
        return atom;
    }
    int screen = 0;
    char* host = nullptr;
    int display = 0;
    // The null name makes xcb read DISPLAY. With ":0.1" the screen is 1 and the selection
    // _NET_WM_CM_S1; if parsing fails, screen stays 0. The host string is allocated by xcb only on
    // success.
    if (xcb_parse_display(nullptr, &host, &display, &screen) != 0) {
        std::free(host);
    }
    const std::string name = "_NET_WM_CM_S" + std::to_string(screen);
    const ReplyPtr<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.c_str()), nullptr),
        &std::free);
    if (reply) {
        atom = reply->atom;
    }
    return atom;
}

} // namespace

bool CompositorRunning()
{
    xcb_connection_t* connection = QtConnection();
    if (!connection) {
        return true;
    }
    const xcb_atom_t selection = CompositorSelection(connection);
    if (selection == XCB_ATOM_NONE) {
        return true;
    }
    const ReplyPtr<xcb_get_selection_owner_reply_t> owner(
        xcb_get_selection_owner_reply(connection, xcb_get_selection_owner(connection, selection), nullptr), &std::free);
    // A failed query counts as a running compositor, like a missing connection; only a reply
    // naming no owner gives false.
    return !owner || owner->owner != XCB_WINDOW_NONE;
}

bool LeftButtonHeld(QWindow* window)
{
    xcb_connection_t* connection = QtConnection();
    if (!connection) {
        return true;
    }
    const ReplyPtr<xcb_query_pointer_reply_t> reply(
        xcb_query_pointer_reply(connection, xcb_query_pointer(connection, static_cast<xcb_window_t>(window->winId())),
                                nullptr),
        &std::free);
    // Unlike a missing connection, a missing reply counts as not held.
    return reply && (reply->mask & XCB_KEY_BUT_MASK_BUTTON_1) != 0;
}

bool SetInputShape(QWindow* window, const QRegion& region)
{
    xcb_connection_t* connection = QtConnection();
    if (!connection) {
        return false;
    }
    // This data belongs to xcb's cache for the connection and must not be freed.
    const xcb_query_extension_reply_t* shape = xcb_get_extension_data(connection, &xcb_shape_id);
    if (!shape || !shape->present) {
        return false;
    }
    std::vector<xcb_rectangle_t> rectangles; // none: the window takes nothing
    rectangles.reserve(static_cast<std::size_t>(region.rectCount()));
    for (const QRect& r : region) {
        rectangles.push_back({static_cast<std::int16_t>(r.x()), static_cast<std::int16_t>(r.y()),
                              static_cast<std::uint16_t>(r.width()), static_cast<std::uint16_t>(r.height())});
    }
    // SET replaces the earlier input shape instead of adding to it.
    xcb_shape_rectangles(connection, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_INPUT, XCB_CLIP_ORDERING_UNSORTED,
                         static_cast<xcb_window_t>(window->winId()), 0, 0,
                         static_cast<std::uint32_t>(rectangles.size()), rectangles.data());
    // No reply is awaited here, so without the flush the request could stay in xcb's output
    // buffer.
    xcb_flush(connection);
    return true;
}

} // namespace platform
