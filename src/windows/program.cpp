// SPDX-License-Identifier: GPL-3.0-or-later
#include "windows/program.h"

#include <initializer_list>

#include "console/display.h"
#include "windows/command_buttons.h"
#include "windows/door.h"
#include "windows/drop_number.h"
#include "windows/forms.h"
#include "windows/hal.h"
#include "windows/main_form.h"
#include "windows/number_buttons.h"

// A window that fails to be made leaves those before it to their members'
// destructors, which destroy them in the reverse order and clear their
// pointers; the error then goes on up.
Program::Program(std::uint32_t seed)
    : main_(MakeForm<TfMain>(seed), fMain), number_buttons_(MakeForm<TfNumberButtons>(), fNumberButtons),
      command_buttons_(MakeForm<TfCommandButtons>(), fCommandButtons), door_(MakeForm<TfDoor>(), fDoor),
      display_(std::make_unique<TfDisplay>(), fDisplay), hal_(MakeForm<TfHAL>(), fHAL)
{
    fMain->FormShow();
}

Program::~Program() = default;

Program::Running::Running()
{
    // The program's activation pins the panels again, unless a dialog is up:
    // one opened while another program's window was active brings the
    // activation with it, and the panels would cover it.
    platform::TheDesktop().SetActivationHandler([this](bool active) {
        if (!fMain) return;
        if (!active) {
            fMain->UnpinWindows();
        } else if (dialogs_shown_ == 0) {
            fMain->PinWindows();
        }
    });
    // A file dropped on any of the console's windows opens as on the main
    // one; the window manager's move of any of them moves the whole console.
    const auto move_console = [](QPoint offset) {
        if (fMain) fMain->MoveConsoleBy(offset);
    };
    for (TfLayeredForm* satellite :
         std::initializer_list<TfLayeredForm*>{fHAL, fDoor, fNumberButtons, fCommandButtons}) {
        satellite->ForwardFileDrops(fMain);
        satellite->FollowWindowManagerMoves(move_console);
    }
    fDisplay->FollowWindowManagerMoves(move_console);
    // Every dialog and message box shows above the console's panels, a
    // message shown over another dialog too; they are pinned again when the
    // last one is gone.
    platform::TheDesktop().SetDialogHandler([this](bool shown) {
        dialogs_shown_ += shown ? 1 : -1;
        if (!fMain) return;
        if (shown) {
            fMain->UnpinWindows();
        } else if (dialogs_shown_ == 0) {
            fMain->PinWindows();
        }
    });
}

Program::Running::~Running()
{
    platform::TheDesktop().SetActivationHandler({});
    platform::TheDesktop().SetDialogHandler({});
    TfDropNumber::CloseAll(); // the main window owns the drops still in flight
}

int RunProgram(std::uint32_t seed, const std::function<int()>& loop, const std::string& puzzle_file)
{
    try {
        Program program(seed);
        if (!puzzle_file.empty()) fMain->OpenWhenAllowed(puzzle_file);
        return loop();
    } catch (...) {
        platform::TheDesktop().ShowErrorReport(platform::ErrorReport(std::current_exception()));
        return 1;
    }
}
