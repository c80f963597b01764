// SPDX-License-Identifier: GPL-3.0-or-later
// The program's windows, one instance each, created by the main block in the
// order fMain, fNumberButtons, fCommandButtons, fDoor, fDisplay, fHAL and
// destroyed when the message loop ends. Windows act on each other by
// posting render messages to these handles, and call the few methods the
// other windows offer.
#pragma once

class TfMain;
class TfNumberButtons;
class TfCommandButtons;
class TfDoor;
class TfDisplay;
class TfHAL;

extern TfMain* fMain;
extern TfNumberButtons* fNumberButtons;
extern TfCommandButtons* fCommandButtons;
extern TfDoor* fDoor;
extern TfDisplay* fDisplay; // defined with the console
extern TfHAL* fHAL;

#include "platform/scheduler.h"

class TfLayeredForm;

// The handle to post to, or none when that window does not exist (yet).
platform::WindowHandle HandleOf(const TfLayeredForm* form);
