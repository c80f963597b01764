// SPDX-License-Identifier: GPL-3.0-or-later
// What the monkey soak found, kept as plain stories on the stage.
//
// A clearing (delete dropped on a digit) still fading when New and Ignation
// come: its end empties a cell the reveal is about to show, and the reveal
// drew digit 0 there, an error report.
//
// PLAY that switches the controls off while a solve is under way: the end of
// the reveal (or the refusal of an unsolvable grid) lit the commands again on
// the closed console. Load and New then worked with the pad shut, and after
// PLAY opened it again a second Ignation could be followed by New while its
// reveal ran, which drew digit 0 and failed with an error report on every
// remaining step.
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>
#include <string>

#include "stage_kit.h"
#include "windows/command_buttons.h"
#include "windows/door.h"
#include "windows/forms.h"
#include "windows/main_form.h"
#include "windows/number_buttons.h"
#include "windows/program.h"

namespace {

const char* const Solvable = "530070000\r\n600195000\r\n098000060\r\n800060003\r\n400803001\r\n"
                             "700020006\r\n060000280\r\n000419005\r\n000080079\r\n";
// The first empty cell has no digit left: refused at once.
const char* const Unsolvable = "012345670\r\n800000000\r\n000000000\r\n900000000\r\n000000000\r\n"
                               "000000000\r\n000000000\r\n000000000\r\n000000000\r\n";

} // namespace

class SoakFindings : public ProgramStage {
protected:
    void TearDown() override { EXPECT_FALSE(Contains("report:")) << transcript.str(); }

    std::string Write(const std::string& name, const char* text)
    {
        const QString path = dir_.filePath(QString::fromStdString(name));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
        return path.toStdString();
    }
    static bool AllCommands(bool enabled)
    {
        const auto& buttons = fCommandButtons->Buttons();
        return std::all_of(buttons.begin(), buttons.end(), [&](const auto& b) { return b->Enabled() == enabled; });
    }
    static bool AllNumbers(bool enabled)
    {
        const auto& buttons = fNumberButtons->Buttons();
        return std::all_of(buttons.begin(), buttons.end(), [&](const auto& b) { return b->Enabled() == enabled; });
    }

    QTemporaryDir dir_;
};

TEST_F(SoakFindings, ControlsSwitchedOffDuringASolveStayOff)
{
    struct Case {
        const char* what;
        const char* grid;
        const char* steps; // from the loaded grid up to PLAY and Ignation both pressed
    };
    const Case cases[] = {
        {"PLAY during the reveal", Solvable, "click fCommandButtons bIgnation\nwait 1000\nclick fMain bPlay"},
        {"Ignation while the commands go dark, a reveal", Solvable,
         "click fMain bPlay\nwait 300\nclick fCommandButtons bIgnation"},
        {"Ignation while the commands go dark, a refusal", Unsolvable,
         "click fMain bPlay\nwait 300\nclick fCommandButtons bIgnation"},
    };
    Run("wait 8000\nclick fMain bPlay\nuntil-quiet 60000");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(fDoor->Opened);
        ASSERT_TRUE(AllCommands(true));
        Run("open-file " + Write("grid.txt", c.grid) + "\nclick fCommandButtons bLoad\nuntil-quiet 60000");
        Run(std::string(c.steps) + "\nuntil-quiet 60000");

        // Closed, and nothing lit on it.
        EXPECT_FALSE(fDoor->Opened);
        EXPECT_EQ(fNumberButtons->State(), TfNumberButtons::TState::Inactive);
        EXPECT_TRUE(AllCommands(false));
        EXPECT_TRUE(AllNumbers(false));
        const int dialogs = Count("open dialog:"); // no answer queued: a dialog would cancel
        Run("click fCommandButtons bLoad\nuntil-quiet 60000");
        EXPECT_EQ(Count("open dialog:"), dialogs) << "Load answered on a closed console";

        // PLAY opens again and lights the commands as ever.
        Run("click fMain bPlay\nuntil-quiet 60000");
        EXPECT_TRUE(AllCommands(true));
    }
}

TEST_F(SoakFindings, AClearingCutOffByNewLeavesTheSolvedGridWhole)
{
    Run("wait 8000\nclick fMain bPlay\nuntil-quiet 60000");
    // A 5 in cell (1, 5), then delete dropped on it; New and Ignation come
    // before its 600 ms fade ends.
    Run("click fNumberButtons bNb5\nclick fMain cell 1 5\nuntil-quiet 60000");
    ASSERT_EQ(fMain->Sudoku().GetCell(1, 5), 5);
    Run("click fNumberButtons SpeedButton1\nclick fMain cell 1 5\nwait 20\n"
        "click fCommandButtons bNew\nwait 400\nclick fCommandButtons bIgnation\nuntil-quiet 60000");

    // New ended the clearing with the grid it began on: it does not reach
    // into the solved grid, whose every cell the model and the texts agree on.
    for (int i = 0; i < 81; ++i) {
        const int col = i % 9, row = i / 9;
        const int digit = fMain->Sudoku().GetCell(col, row);
        EXPECT_NE(digit, 0) << col << "," << row;
        EXPECT_EQ(fMain->Grid.texts[i], std::to_string(digit)) << col << "," << row;
    }
}
