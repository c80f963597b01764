// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/forms.h"

#include "render/layered_form.h"

// Defines the shared window pointers, null at first, and turns a possibly missing window into a
// handle.
TfMain* fMain = nullptr;
TfNumberButtons* fNumberButtons = nullptr;
TfCommandButtons* fCommandButtons = nullptr;
TfDoor* fDoor = nullptr;
TfHAL* fHAL = nullptr;

platform::WindowHandle HandleOf(const TfLayeredForm* form)
{
    return form ? form->Handle() : platform::NoWindow;
}
