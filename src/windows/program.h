// SPDX-License-Identifier: GPL-3.0-or-later
// The program's main block: creates the six windows in their order, shows
// the main window (which arranges the others) and, at the end, destroys them.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "render/layered_form.h"
#include "windows/forms.h"

class Program {
public:
    // `seed` seeds the reveal's shuffle: the clock on the desktop, a fixed
    // value on the stage so that its runs repeat. When making a window fails,
    // the windows already made are destroyed and the error goes on up.
    explicit Program(std::uint32_t seed);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

private:
    // One window the program owns, reachable by the others through its
    // global pointer (fMain, fHAL, ...) for exactly as long as it lives.
    template <class Form, class Deleter = std::default_delete<Form>> class Owned {
    public:
        Owned(std::unique_ptr<Form, Deleter> form, Form*& global) : form_(std::move(form)), global_(global)
        {
            global_ = form_.get();
        }
        ~Owned()
        {
            form_.reset();
            global_ = nullptr;
        }
        Owned(const Owned&) = delete;
        Owned& operator=(const Owned&) = delete;

    private:
        std::unique_ptr<Form, Deleter> form_;
        Form*& global_;
    };

    // Made once every window is: follows the desktop's activation and its
    // dialogs and, going first, closes the drops still in flight, which the
    // main window owns.
    class Running {
    public:
        Running();
        ~Running();
        Running(const Running&) = delete;
        Running& operator=(const Running&) = delete;

    private:
        int dialogs_shown_ = 0; // the dialogs and message boxes up, nested
    };

    // Made in this order, destroyed in the reverse: the satellites first, the
    // main window, which owns the puzzle, last.
    Owned<TfMain, FormDeleter> main_;
    Owned<TfNumberButtons, FormDeleter> number_buttons_;
    Owned<TfCommandButtons, FormDeleter> command_buttons_;
    Owned<TfDoor, FormDeleter> door_;
    Owned<TfDisplay> display_;
    Owned<TfHAL, FormDeleter> hal_;
    Running running_;
};

// Makes the windows and runs `loop` (the message loop) while they live; its
// status is the program's. An error while making them goes to the error
// report, and the status is then 1. A `puzzle_file` opens as a dropped file
// would, once the controls are lit.
int RunProgram(std::uint32_t seed, const std::function<int()>& loop, const std::string& puzzle_file = {});
