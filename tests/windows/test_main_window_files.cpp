// SPDX-License-Identifier: GPL-3.0-or-later
// The main window on the stage: grid files, New, Load and Save, and the
// dialogs over the satellites.
#include <QDir>
#include <functional>
#include <string>
#include <vector>

#include "console/display.h"
#include "imaging/layered_image.h"
#include "main_window_kit.h"
#include "render/ramp.h"
#include "sound/effects.h"
#include "stage_kit.h"
#include "windows/cell_marker.h"
#include "windows/command_buttons.h"
#include "windows/door.h"
#include "windows/drop_number.h"
#include "windows/forms.h"
#include "windows/hal.h"
#include "windows/layout.h"
#include "windows/main_form.h"
#include "windows/number_buttons.h"
#include "windows/program.h"

// --------------------------------------------------------------- grid files

TEST_F(MainWindow, NewEmptiesTheGridAndFreesThePalette)
{
    OpenControls();
    Drop(5, 0, 0);
    Drop(6, 8, 8);
    const std::size_t lines_before = ConsoleLines().size();
    Click(New);
    Settle();
    EXPECT_EQ(ConsoleLinesSince(lines_before), (std::vector<std::string>{"New grid"}));
    EXPECT_EQ(GridTexts(), Joined(EmptyRows));
    EXPECT_EQ(ModelCells(), Joined(EmptyRows));
    EXPECT_EQ(Differences(MainSurface(), ExpectedMain().Surface(), GridBounds), 0);
    EXPECT_TRUE(PaletteIs(true));
    EXPECT_EQ(fMain->SelectedNumber, 6); // kept
}

TEST_F(MainWindow, LoadingAValidFileDrawsItsDigitsGreen)
{
    OpenControls();
    Drop(9, 4, 4);
    // Lone LF line ends read as well as CR LF.
    const std::string path = WriteFile("puzzle.txt", FileText(Puzzle, "\n"));
    const std::size_t lines_before = ConsoleLines().size();
    LoadFile(path);
    EXPECT_EQ(ConsoleLinesSince(lines_before), (std::vector<std::string>{"New grid", "puzzle.txt loaded"}));
    EXPECT_EQ(GridTexts(), Joined(Puzzle));
    EXPECT_EQ(ModelCells(), Joined(Puzzle));
    EXPECT_EQ(fMain->SelectedNumber, 9); // the last digit of the file
    EXPECT_TRUE(PaletteIs(true));
    ExpectedMain expected;
    for (int row = 0; row < 9; ++row) {
        for (int col = 0; col < 9; ++col) {
            if (const int d = DigitAt(Puzzle, col, row)) expected.Digit(col, row, d, false);
        }
    }
    EXPECT_EQ(Differences(MainSurface(), expected.Surface(), GridBounds), 0);
    EXPECT_EQ(ScreenDifferences(expected.Surface(), GridBounds), 0);
    EXPECT_FALSE(Contains("message:"));
}

TEST_F(MainWindow, AFileThatCannotBeLoadedLeavesAnEmptyGrid)
{
    OpenControls();
    const std::string puzzle = WriteFile("puzzle.txt", FileText(Puzzle));
    Rows conflicting = Puzzle;
    conflicting[0] = "530070005"; // a second 5 in the first row
    struct Case {
        const char* name;
        std::string text; // empty: no such file
        int selected;     // the last digit offered to the model
        bool message;     // the system's reason in a message box
        const char* reason;
    };
    const Case cases[] = {
        {"conflict.txt", FileText(conflicting), 5, false,
         "the 5 at line 1, column 9 repeats a digit of its row, column or box"},
        {"eight-lines.txt", FileText(Puzzle).substr(0, 8 * 11), 9, false, "8 lines, not nine"},
        {"missing.txt", "", 9, true, "No such file or directory"},
    };
    for (const auto& [name, text, selected, message, reason] : cases) {
        LoadFile(puzzle);
        ASSERT_EQ(GridTexts(), Joined(Puzzle));
        const std::string path = text.empty() ? dir_.filePath(name).toStdString() : WriteFile(name, text);
        const std::size_t lines_before = ConsoleLines().size();
        const Mark load = Here();
        LoadFile(path);
        EXPECT_EQ(ConsoleLinesSince(lines_before),
                  (std::vector<std::string>{"New grid", std::string("Error: ") + name + " is not a valid file",
                                            std::string("Reason: ") + reason, "New grid"}))
            << name;
        EXPECT_EQ(GridTexts(), Joined(EmptyRows)) << name;
        EXPECT_EQ(ModelCells(), Joined(EmptyRows)) << name;
        EXPECT_EQ(Differences(MainSurface(), ExpectedMain().Surface(), GridBounds), 0) << name;
        EXPECT_EQ(ScreenDifferences(ExpectedMain().Surface(), GridBounds), 0) << name;
        EXPECT_TRUE(PaletteIs(true)) << name;
        EXPECT_EQ(fMain->SelectedNumber, selected) << name;
        EXPECT_EQ(TimeOf("] message: ", load) >= 0, message) << name;
        if (message) {
            EXPECT_TRUE(Contains("message: Cannot open the file \"" + path + "\"")) << transcript.str();
        }
    }
}

// Every dialog and message box takes the five satellites off the top while
// it is shown (so that it cannot hide under them) and pins them again,
// whatever the answer. The state they were created in is no change.
TEST_F(MainWindow, DialogsUnpinTheSatellitesWhileTheyAreShown)
{
    OpenControls();
    EXPECT_TRUE(LinesOf(transcript.view(), {"pin", "unpin"}).empty());
    const std::string puzzle = WriteFile("puzzle.txt", FileText(Puzzle));
    const std::string missing = dir_.filePath("missing.txt").toStdString();
    const std::string saved = dir_.filePath("saved.txt").toStdString();
    const Mark from = Here();
    LoadFile(puzzle);
    LoadFile("cancel");
    LoadFile(missing);
    Run("save-file " + saved);
    Click(Save);
    Run("save-file cancel");
    Click(Save);
    Settle();
    Run("deactivate\nactivate\nactivate");
    const std::string satellites = " fHAL fDoor fDisplay fNumberButtons fCommandButtons";
    const std::string unpin = "unpin" + satellites, pin = "pin" + satellites;
    EXPECT_EQ(LinesOf(transcript.view().substr(from.at), {"pin", "unpin", "open dialog", "save dialog", "message"}),
              (std::vector<std::string>{unpin,
                                        "open dialog: " + puzzle,
                                        pin,
                                        unpin,
                                        "open dialog: cancel",
                                        pin,
                                        unpin,
                                        "open dialog: " + missing,
                                        pin,
                                        unpin,
                                        "message: Cannot open the file \"" + missing + "\": No such file or directory.",
                                        pin,
                                        unpin,
                                        "save dialog: " + saved,
                                        pin,
                                        unpin,
                                        "save dialog: cancel",
                                        pin,
                                        unpin,
                                        pin}));
}

// A dialog opened while another program's window is active (a click on a
// panel does not activate the program) takes the focus, and the program's
// activation comes while it is shown: the satellites stay off the top until
// it is gone, a message shown after it included.
TEST_F(MainWindow, ADialogThatBringsTheActivationStaysAboveTheSatellites)
{
    OpenControls();
    const std::string puzzle = WriteFile("puzzle.txt", FileText(Puzzle));
    const std::string missing = dir_.filePath("missing.txt").toStdString();
    const std::string saved = dir_.filePath("saved.txt").toStdString();
    const std::string satellites = " fHAL fDoor fDisplay fNumberButtons fCommandButtons";
    const std::string unpin = "unpin" + satellites, pin = "pin" + satellites;
    struct Case {
        const char* name;
        std::function<void()> act;
        std::vector<std::string> lines; // after the deactivation's unpin
    };
    const Case cases[] = {
        {"open", [&] { LoadFile(puzzle); }, {"open dialog: " + puzzle, pin}},
        {"open cancelled", [&] { LoadFile("cancel"); }, {"open dialog: cancel", pin}},
        {"open with a message",
         [&] { LoadFile(missing); },
         {"open dialog: " + missing, pin, unpin,
          "message: Cannot open the file \"" + missing + "\": No such file or directory.", pin}},
        {"save",
         [&] {
             Run("save-file " + saved);
             Click(Save);
             Settle();
         },
         {"save dialog: " + saved, pin}},
    };
    for (const Case& c : cases) {
        const Mark from = Here();
        Run("deactivate");
        c.act();
        std::vector<std::string> want{unpin};
        want.insert(want.end(), c.lines.begin(), c.lines.end());
        EXPECT_EQ(LinesOf(transcript.view().substr(from.at), {"pin", "unpin", "open dialog", "save dialog", "message"}),
                  want)
            << c.name;
    }
}

TEST_F(MainWindow, SaveWritesTheGridAsNineLinesOfDigits)
{
    OpenControls();
    struct Case {
        const char* name;
        const Rows& rows;
    };
    // The empty grid, then a puzzle's solution after a solve: what the
    // grid shows, written with CR LF line ends.
    for (const auto& [name, rows] : {Case{"empty.txt", EmptyRows}, Case{"solved.txt", Solution}}) {
        if (&rows == &Solution) {
            LoadFile(WriteFile("puzzle.txt", FileText(Puzzle)));
            Click(Ignation);
            Settle();
        }
        const std::string path = dir_.filePath(name).toStdString();
        Run("save-file " + path);
        Click(Save);
        Settle();
        const std::string saved = ReadFile(path);
        EXPECT_EQ(saved.size(), 99u) << name;
        EXPECT_EQ(saved, FileText(rows)) << name;
        EXPECT_EQ(ConsoleLines().back(), std::string(name) + " saved");
    }

    // Saved and loaded again: the same grid, every digit green.
    LoadFile(dir_.filePath("solved.txt").toStdString());
    EXPECT_EQ(ConsoleLines().back(), "solved.txt loaded");
    ExpectedMain expected;
    for (int row = 0; row < 9; ++row) {
        for (int col = 0; col < 9; ++col) expected.Digit(col, row, DigitAt(Solution, col, row), false);
    }
    EXPECT_EQ(Differences(MainSurface(), expected.Surface(), GridBounds), 0);
}

TEST_F(MainWindow, AFailedSaveSaysSoAndKeepsWhatWasSaved)
{
    OpenControls();
    Drop(5, 0, 0);
    const std::string earlier = dir_.filePath("grid.txt").toStdString();
    Run("save-file " + earlier);
    Click(Save);
    Settle();
    ASSERT_EQ(ConsoleLines().back(), "grid.txt saved");
    const std::string saved = ReadFile(earlier);

    // Into a folder that does not exist: the line, no message box, nothing made.
    Drop(6, 8, 8);
    Run("save-file " + dir_.filePath("no-such-folder/grid.txt").toStdString());
    Click(Save);
    Settle();
    ASSERT_GE(ConsoleLines().size(), 2u);
    EXPECT_EQ(ConsoleLines()[ConsoleLines().size() - 2], "Error while saving grid.txt");
    EXPECT_EQ(ConsoleLines().back(), "Reason: No such file or directory");
    EXPECT_FALSE(QDir(dir_.filePath("no-such-folder")).exists());
    EXPECT_FALSE(Contains("message:"));
    EXPECT_EQ(ReadFile(earlier), saved);
    EXPECT_EQ(fMain->Grid.Cells(8, 8), "6"); // the grid as it was
}
