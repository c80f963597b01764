// SPDX-License-Identifier: GPL-3.0-or-later
// The X window manager's name, as it tells it on Qt's own X connection.
#pragma once

#include <string>

namespace platform {

// The _NET_WM_NAME of the window that the root window's
// _NET_SUPPORTING_WM_CHECK names ("Openbox", "Mutter", "KWin",
// "Weston WM"); empty without X or without such a window manager.
std::string WindowManagerName();

} // namespace platform
