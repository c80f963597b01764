// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop/window_manager_name.h"

#include <QGuiApplication>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string_view>
#include <xcb/xcb.h>
#include <xcb/xproto.h>

namespace platform {

namespace {

// XCB allocates each reply with malloc and leaves freeing to the caller; the deleter is a plain
// function pointer, so every construction must pass &std::free.
template <typename Reply> using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

xcb_atom_t Atom(xcb_connection_t* connection, std::string_view name)
{
    // The 0 lets the server create a missing atom, so XCB_ATOM_NONE here means the request itself
    // failed. Waits for the server's answer.
    const ReplyPtr<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.data()), nullptr),
        &std::free);
    return reply ? reply->atom : XCB_ATOM_NONE;
}

ReplyPtr<xcb_get_property_reply_t> Property(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                                            xcb_atom_t type)
{
    // Length counts 32-bit units: 256 reads at most 1024 bytes, and anything longer is cut. A
    // missing property still gives a reply, with format 0; one of another type gives its real type
    // and no value.
    return {
        xcb_get_property_reply(connection, xcb_get_property(connection, 0, window, property, type, 0, 256), nullptr),
        &std::free};
}

// The window a property of `window` names, or none.
xcb_window_t WindowIn(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property)
{
    const auto reply = Property(connection, window, property, XCB_ATOM_WINDOW);
    // The length is in bytes, so 4 is one window id; checked before the value is read as one.
    if (!reply || reply->type != XCB_ATOM_WINDOW || reply->format != 32 ||
        xcb_get_property_value_length(reply.get()) < 4) {
        return XCB_WINDOW_NONE;
    }
    return *static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
}

} // namespace

std::string WindowManagerName()
{
    // Null when Qt runs on another platform than X11, such as Wayland. The connection stays Qt's
    // and must not be closed here.
    const auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection) {
        return {};
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const xcb_atom_t check = Atom(connection, "_NET_SUPPORTING_WM_CHECK");
    const xcb_atom_t name = Atom(connection, "_NET_WM_NAME");
    const xcb_atom_t utf8 = Atom(connection, "UTF8_STRING");
    if (!screen || check == XCB_ATOM_NONE || name == XCB_ATOM_NONE || utf8 == XCB_ATOM_NONE) {
        return {};
    }
    // The window manager's own window names itself: one left behind by a
    // window manager that has gone names nothing.
    const xcb_window_t window = WindowIn(connection, screen->root, check);
    // If the root names 0x400001, that window's own property must hold 0x400001 too; a destroyed
    // window gives no reply, hence XCB_WINDOW_NONE.
    if (window == XCB_WINDOW_NONE || WindowIn(connection, window, check) != window) {
        return {};
    }
    const auto reply = Property(connection, window, name, utf8);
    if (!reply || reply->format != 8) {
        return {};
    }
    // The value has no terminating null, so its length is passed; the string copies it before the
    // reply is freed.
    return {static_cast<const char*>(xcb_get_property_value(reply.get())),
            static_cast<std::size_t>(xcb_get_property_value_length(reply.get()))};
}

} // namespace platform
