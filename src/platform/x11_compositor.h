// SPDX-License-Identifier: GPL-3.0-or-later
// Whether a compositing manager runs on the X screen of the application:
// with one, every pixel of a window is blended with what lies below; without
// one, the X server shows each pixel of a window's shape as it is.
#pragma once

namespace platform {

// The owner of the _NET_WM_CM_S<screen> selection, asked on Qt's own X
// connection. True where there is no X connection (a compositing platform,
// or one that does not tell).
bool CompositorRunning();

} // namespace platform
