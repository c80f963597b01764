// SPDX-License-Identifier: GPL-3.0-or-later
// What the X server says, asked on Qt's own X connection. Where there is no
// X connection (another platform, or one that does not tell) the answers
// leave the decision to the platform.
#pragma once

class QRegion;
class QWindow;

namespace platform {

// Whether a compositing manager runs on the X screen of the application
// (the owner of its _NET_WM_CM_S<screen> selection): with one, every pixel
// of a window is blended with what lies below; without one, the X server
// shows each pixel of a window's shape as it is. True without X.
bool CompositorRunning();

// Whether the X server sees the left button held now. A press handled late
// (a busy program) may come after its release; a window manager's move
// started then would follow the pointer with no button held. True without X.
bool LeftButtonHeld(QWindow* window);

// Gives the window an input shape of its own: the pointer and the clicks
// reach it on `region` (window coordinates) and, elsewhere, the window
// below, whatever shape it shows. False, and nothing done, without X or
// its SHAPE extension.
bool SetInputShape(QWindow* window, const QRegion& region);

} // namespace platform
