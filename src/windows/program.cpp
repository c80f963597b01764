#include "program.h"

#include "command_buttons.h"
#include "display.h"
#include "door.h"
#include "drop_number.h"
#include "forms.h"
#include "hal.h"
#include "main_form.h"
#include "number_buttons.h"

Program::Program(std::uint32_t seed)
{
    try {
        MakeWindows(seed);
    } catch (...) {
        DestroyWindows();
        throw;
    }
}

Program::~Program()
{
    DestroyWindows();
}

void Program::MakeWindows(std::uint32_t seed)
{
    fMain = MakeForm<TfMain>(seed).release();
    fNumberButtons = MakeForm<TfNumberButtons>().release();
    fCommandButtons = MakeForm<TfCommandButtons>().release();
    fDoor = MakeForm<TfDoor>().release();
    fDisplay = new TfDisplay();
    fHAL = MakeForm<TfHAL>().release();
    platform::TheDesktop().SetActivationHandler([](bool active) {
        if (!fMain) return;
        if (active) {
            fMain->PinWindows();
        } else {
            fMain->UnpinWindows();
        }
    });
    fMain->FormShow();
}

void Program::DestroyWindows()
{
    platform::TheDesktop().SetActivationHandler({});
    TfDropNumber::CloseAll(); // the main window owns the drops still in flight
    // The satellites first, the main window, which owns the puzzle, last.
    const auto destroy = [](TfLayeredForm* form) {
        if (form) FormDeleter()(form);
    };
    destroy(fHAL);
    fHAL = nullptr;
    delete fDisplay;
    fDisplay = nullptr;
    destroy(fDoor);
    fDoor = nullptr;
    destroy(fCommandButtons);
    fCommandButtons = nullptr;
    destroy(fNumberButtons);
    fNumberButtons = nullptr;
    destroy(fMain);
    fMain = nullptr;
}

int RunProgram(std::uint32_t seed, const std::function<int()>& loop)
{
    try {
        Program program(seed);
        return loop();
    } catch (...) {
        platform::TheDesktop().ShowErrorReport(platform::ErrorReport(std::current_exception()));
        return 1;
    }
}
