// SPDX-License-Identifier: GPL-3.0-or-later
// The solve and the reveal of the cells it filled.
#include "windows/main_form.h"

#include "console/display.h"
#include "console/texts.h"
#include "platform/scheduler.h"
#include "sound/effects.h"
#include "windows/command_buttons.h"
#include "windows/forms.h"
#include "windows/hal.h"
#include "windows/number_buttons.h"

void TfMain::StartResolution()
{
    console::PrintLine(Text("StartingResolution"), true);
    Grid.Enabled = false;
    if (RefreshCellMarker()) Image->Update();
    fNumberButtons->EnableNumbers(false);
    SelectedNumber = 0;
    // Off the user-interface thread, so that the windows still repaint and
    // the ways out still work during a long search; nothing else of ours is
    // handled until it has ended, and nothing touches the puzzle meanwhile.
    SearchEnd end = SearchEnd::Stopped;
    bool ran = false;
    try {
        ran = platform::TheScheduler().RunOffThread(
            [this, &end](const std::atomic<bool>& stop) { end = sudoku_->Search({.stop = &stop}); });
    } catch (...) {
        // No search thread, or the search failed: the grid is as it was, and
        // the console is given back before the error is reported.
        GiveGridBack();
        throw;
    }
    if (!ran) {
        return; // the program is ending
    }
    if (end == SearchEnd::Stopped) {
        // Escape: the cells are as before Ignation.
        console::PrintLine(WithNumber("SearchStopped", sudoku_->SetCount));
        GiveGridBack();
        return;
    }
    if (end != SearchEnd::Solved) {
        PostRender(this, idUnsolvable, 0);
        return;
    }
    const GridDigits puzzle = GridDigitsMeant();
    Resolved.clear();
    for (int row = 0; row < 9; ++row) {
        for (int col = 0; col < 9; ++col) {
            if (Grid.Cells(col, row).empty()) {
                Resolved.emplace_back(col, row);
                Grid.Cells(col, row) = std::to_string(sudoku_->GetCell(col, row));
            }
        }
    }
    // Both indices stay below the last entry, so the last empty cell in
    // reading order is always revealed last.
    const auto length = static_cast<std::uint32_t>(Resolved.size());
    for (std::uint32_t k = 0; k < length; ++k) {
        const std::uint32_t i = random_.Next(length - 1);
        const std::uint32_t j = random_.Next(length - 1);
        std::swap(Resolved[i], Resolved[j]);
    }
    // Undo after the reveal brings back the puzzle itself.
    history_.Record({GridHistory::Kind::Grid, puzzle, GridDigitsMeant()});
    revealing_ = true;
    revealed_ = 0;
    PostRender(this, idReveal, 0);
}

bool TfMain::ControlsOn() const
{
    return fNumberButtons && fNumberButtons->HeadingOn();
}

void TfMain::RenderReveal(const TRenderMessage& msg)
{
    if (msg.Phase == rpCue) { // a step per revealed cell, spread over the sound
        const auto count = static_cast<std::uint8_t>(Resolved.size());
        std::uint32_t interval = 1;
        if (count > 0) {
            PostRender(fHAL, TfHAL::idJustOneMoment, 0);
            PlayEffect(idReveal, "PROCESSING", 1.0);
            interval = static_cast<std::uint32_t>(SoundLength("PROCESSING")) / count;
        }
        StartRendering(idReveal, count, 0, interval);
    } else if (msg.Phase == rpStep && msg.Step >= 1 && msg.Step <= Resolved.size()) {
        revealed_ = msg.Step;
        // A clearing begun before the solve may have emptied the cell
        // since: then there is nothing to show.
        const QPoint cell = Resolved[msg.Step - 1];
        const int digit = CellNumber(cell.x(), cell.y());
        if (digit >= 1 && digit <= 9) {
            DrawCellNumber(cell.x(), cell.y(), digit, true, 255);
        }
    } else if (msg.Phase == rpEnd) {
        revealing_ = false;
        console::PrintLine(WithNumber("SetValuesCount", sudoku_->SetCount));
        console::PrintTime(Text("ProcessingTime"), sudoku_->ElapsedTime);
        console::PrintLine(Text("InformationCompleted"));
        PostRender(fHAL, TfHAL::idInfoCompleted, 0);
        // PLAY may have switched the controls off meanwhile: lit commands
        // on a closed console would let New or Load into the next reveal.
        if (ControlsOn()) fCommandButtons->EnableCommands(true);
        Grid.Enabled = true;
    }
}

void TfMain::RenderUnsolvable(const TRenderMessage& msg)
{
    if (msg.Phase == rpCue) {
        StartRendering(SequenceOf(idUnsolvable));
    } else if (msg.Phase == rpStep) {
        PostRender(fHAL, TfHAL::idCannotDoThat, 0);
        console::PrintLine(Text("CannotBeResolved"), true);
        GiveGridBack();
    }
}

void TfMain::GiveGridBack()
{
    Grid.Enabled = true;
    if (RefreshCellMarker()) Image->Update();
    if (ControlsOn()) {
        fNumberButtons->EnableNumbers(true);
        fCommandButtons->EnableCommands(true);
    }
}
