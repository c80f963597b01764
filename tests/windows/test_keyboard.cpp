// SPDX-License-Identifier: GPL-3.0-or-later
// A person at the keyboard: typing that places only what was typed, the
// current cell's mark, the command panel's keys, undo and redo, and the
// drops and clearings in flight when the whole grid changes.
#include <QImage>
#include <algorithm>
#include <string>
#include <vector>

#include "main_window_kit.h"
#include "stage_kit.h"

namespace {

const std::string PuzzleLine = "53..7....6..195....98....6.8...6...34..8.3..17...2...6.6....28....419..5....8..79";

} // namespace

class Keyboard : public MainWindow {
protected:
    // Runs each line, letting everything settle after it.
    void Steps(const std::vector<std::string>& lines)
    {
        for (const std::string& line : lines) {
            Run(line);
            Settle();
        }
    }
    std::string PuzzleFile() { return WriteFile("puzzle.txt", FileText(Puzzle)); }
    // The console's last completed line.
    std::string LastLine() const { return ConsoleLines().empty() ? std::string() : ConsoleLines().back(); }
};

// A keyboard move drops the selected number only when a click on the
// palette chose it: a number typed, loaded or pasted waits to be typed.
TEST_F(Keyboard, AMoveDropsOnlyANumberPickedOnThePalette)
{
    struct Case {
        const char* how;
        std::vector<std::string> before; // ends with (0, 0) current and the number selected
        bool drops;
    };
    const Case cases[] = {
        {"picked on the palette", {"click fNumberButtons bNb4"}, true},
        {"picked, then dropped by a click", {"click fNumberButtons bNb4", "click fMain cell 0 0"}, true},
        {"typed", {"key 4"}, false},
        {"Delete typed", {"key 4", "key Delete"}, false},
        {"typed after a pick", {"click fNumberButtons bNb4", "click fMain cell 0 0", "key 7"}, false},
        {"picked after typing", {"key 7", "click fNumberButtons bNb4"}, true},
        {"loaded", {"open-file PUZZLE", "click fCommandButtons bLoad"}, false},
        {"pasted", {"clipboard " + PuzzleLine, "key ctrl+v"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        Restart();
        OpenControls();
        const std::string puzzle = PuzzleFile();
        for (std::string line : c.before) {
            if (const auto at = line.find("PUZZLE"); at != std::string::npos) line.replace(at, 6, puzzle);
            Run(line);
            Settle();
        }
        ASSERT_NE(fMain->SelectedNumber, 0);
        const std::string texts = GridTexts();
        const Mark move = Here();
        Run("key ctrl+End"); // (8, 8): a 4 allowed there wherever it was dropped
        Settle();
        EXPECT_EQ(QPoint(fMain->Grid.Col, fMain->Grid.Row), QPoint(8, 8));
        if (c.drops) {
            EXPECT_EQ(SoundNames(move), (std::vector<std::string>{"BEEP", "EXPLOSION"}));
            EXPECT_EQ(fMain->Grid.Cells(8, 8), "4");
        } else {
            EXPECT_TRUE(SoundNames(move).empty());
            EXPECT_TRUE(Events(fMain, TfMain::idBeep, AnyPhase, move).empty());
            EXPECT_EQ(GridTexts(), texts);
        }
        EXPECT_EQ(GridTexts(), ModelCells());
    }
}

// While the keys are in use the current cell wears a mark over whatever
// it shows; a press on the grid, closing the console or a solve takes it
// away, and the picture under it comes back as it was.
TEST_F(Keyboard, TheCurrentCellIsMarkedWhileTheKeysAreInUse)
{
    OpenControls();
    EXPECT_FALSE(fMain->MarkedCell());
    Steps({"key 5", "key Right"});
    ASSERT_EQ(fMain->MarkedCell(), QPoint(1, 0));
    {
        ExpectedMain expected;
        expected.Digit(0, 0, 5, false);
        expected.Marker(1, 0);
        EXPECT_EQ(Differences(MainSurface(), expected.Surface(), GridBounds), 0);
    }
    session.Desktop().Compose().save(QString::fromStdString(ScreenshotPath("current-cell-mark.png")));
    // Over a digit, and moved on again: the digit shows unmarked.
    Steps({"key 6", "key Left"});
    EXPECT_EQ(fMain->MarkedCell(), QPoint(0, 0));
    {
        ExpectedMain expected;
        expected.Digit(0, 0, 5, false);
        expected.Digit(1, 0, 6, false);
        expected.Marker(0, 0);
        EXPECT_EQ(Differences(MainSurface(), expected.Surface(), GridBounds), 0);
    }
    session.Desktop().Compose().save(QString::fromStdString(ScreenshotPath("current-cell-mark-on-digit.png")));

    // A press on the grid: the pointer is in use, no mark.
    Steps({"click fMain cell 4 4"});
    EXPECT_FALSE(fMain->MarkedCell());
    EXPECT_EQ(PictureAgainstModel(), 0);

    // Ignation: no mark while the search and the reveal hold the grid, and
    // back with the next key.
    Steps({"key Right"});
    ASSERT_TRUE(fMain->MarkedCell());
    Click(Ignation);
    EXPECT_FALSE(fMain->MarkedCell());
    Settle();
    Steps({"key Left"});
    EXPECT_EQ(fMain->MarkedCell(), QPoint(4, 4));

    // PLAY switches the controls off: the mark goes with them.
    ClickPlay();
    Settle(30000);
    EXPECT_FALSE(fMain->MarkedCell());
}

// Under the closed door the grid takes no keys, as it takes no clicks.
// Ctrl+C during the reveal copies what is shown, not what is to come.
TEST_F(Keyboard, KeysActOnlyOnAGridThatTakesClicks)
{
    OpenControls();
    Steps({"click fNumberButtons bNb5", "click fMain cell 0 0"});
    ClickPlay();
    Settle(30000);
    ASSERT_FALSE(fDoor->Opened);
    const std::string texts = GridTexts();
    const Mark closed = Here();
    Steps({"key Right", "key Down", "key ctrl+End", "key 3", "key Delete", "key ctrl+z"});
    EXPECT_TRUE(SoundNames(closed).empty());
    EXPECT_TRUE(Events(fMain, TfMain::idBeep, AnyPhase, closed).empty());
    EXPECT_EQ(GridTexts(), texts);

    ClickPlay();
    Settle(30000);
    LoadFile(PuzzleFile());
    const Mark reveal = Here();
    Click(Ignation);
    ASSERT_TRUE(RunUntil([&] { return Events(fMain, TfMain::idReveal, rpStep, reveal).size() >= 10; }));
    Run("key ctrl+c");
    const std::size_t revealed = Events(fMain, TfMain::idReveal, rpStep, reveal).size();
    ASSERT_LT(revealed, fMain->Resolved.size());
    const std::string copied = session.Desktop().ClipboardText().toStdString();
    std::string shown(PuzzleLine);
    for (std::size_t k = 0; k < revealed; ++k) {
        const QPoint cell = fMain->Resolved[k];
        shown[cell.y() * 9 + cell.x()] = Joined(Solution)[cell.y() * 9 + cell.x()];
    }
    EXPECT_EQ(copied, shown + "\n");
    Settle();
    Run("key ctrl+c");
    EXPECT_EQ(session.Desktop().ClipboardText().toStdString(), Joined(Solution) + "\n");
}

// Ctrl+O, Ctrl+S, Ctrl+N and Return are clicks on Open, Save, New and
// Ignation, beep and all, and nothing while the button is dark. F1 lists
// the keys on the console.
TEST_F(Keyboard, CommandKeysClickTheLitButton)
{
    struct Case {
        const char* key;
        const char* shows; // in the transcript or on the console when the click is made
    };
    const Case cases[] = {
        {"ctrl+o", "open dialog: cancel"},
        {"ctrl+s", "save dialog: cancel"},
        {"ctrl+n", "New grid"},
        {"Return", "Starting resolution"},
    };
    // Presses the key with both dialogs' answers queued: whether it beeped,
    // the panel's button was pressed, and what it shows appeared.
    struct Outcome {
        bool beeped, pressed, shown;
    };
    const auto press = [&](const Case& c) {
        const std::size_t lines = ConsoleLines().size();
        const Mark before = Here();
        Run("open-file cancel");
        Run("save-file cancel");
        Run(std::string("key ") + c.key);
        Settle();
        const auto console = ConsoleLinesSince(lines);
        return Outcome{!SoundNames(before).empty() && SoundNames(before)[0] == "BEEP",
                       Events(fCommandButtons, TfCommandButtons::idBeep, AnyPhase, before).size() == 1,
                       transcript.str().find(c.shows, before.at) != std::string::npos ||
                           std::find(console.begin(), console.end(), c.shows) != console.end()};
    };
    Start(); // the commands are dark
    for (const Case& c : cases) {
        const Outcome dark = press(c);
        EXPECT_FALSE(dark.beeped || dark.pressed || dark.shown) << c.key;
    }
    ClickPlay();
    Settle(30000);
    for (const Case& c : cases) {
        const Outcome lit = press(c);
        EXPECT_TRUE(lit.beeped && lit.pressed && lit.shown) << c.key;
    }

    Run("key F1");
    Settle();
    const std::string keys = ConsoleText();
    // The whole list on one page of the console.
    for (const char* named : {"Keys: 1-9", "Arrows", "Ctrl+Z undo", "Ctrl+Y redo", "Ctrl+O Open", "Return Ignation",
                              "Esc stops it", "H hint, V verdict, F1", "Ctrl+G new puzzle, Ctrl+1-5"}) {
        EXPECT_NE(keys.find(named), std::string::npos) << named << " in\n" << keys;
    }
}

// A change of the whole grid (New, a file, a paste, a file dropped) ends
// what was under way on the grid before: a clearing does not reach into
// the new grid, and a drop whose digit has gone ends without a word.
TEST_F(Keyboard, TheNextGridEndsTheDropsAndClearingsOfTheLastOne)
{
    struct Case {
        const char* how;
        std::vector<std::string> under_way; // on cell (0, 0), 100 ms before the change
        std::string change;
        std::string after;
    };
    const std::string puzzle_file = "PUZZLE";
    const Case cases[] = {
        {"a clearing, then Open", {"key 5", "SETTLE", "key Delete"}, "OPEN", Joined(Puzzle)},
        {"a clearing, then a paste", {"key 5", "SETTLE", "key Delete"}, "key ctrl+v", Joined(Puzzle)},
        {"a clearing, then a file dropped",
         {"key 5", "SETTLE", "key Delete"},
         "drop-file fMain 200 200 PUZZLE",
         Joined(Puzzle)},
        {"a clearing, then New and a 5 typed",
         {"key 5", "SETTLE", "key Delete"},
         "key ctrl+n\nkey 5",
         "5" + std::string(80, '0')},
        {"a drop, then New", {"key 4"}, "key ctrl+n", std::string(81, '0')},
        {"a drop, then Open", {"key 4"}, "OPEN", Joined(Puzzle)},
        {"a drop, then a paste", {"key 4"}, "key ctrl+v", Joined(Puzzle)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        Restart();
        OpenControls();
        const std::string path = PuzzleFile();
        Run("clipboard " + PuzzleLine);
        const auto expand = [&](std::string line) {
            if (line == "OPEN") return "open-file " + path + "\nclick fCommandButtons bLoad";
            if (const auto at = line.find("PUZZLE"); at != std::string::npos) line.replace(at, 6, path);
            return line;
        };
        for (const std::string& line : c.under_way) {
            if (line == "SETTLE") {
                Settle();
            } else {
                Run(line);
            }
        }
        const std::size_t lines = ConsoleLines().size();
        const Mark change = Here();
        Advance(100);
        Run(expand(c.change));
        Settle();
        EXPECT_EQ(GridTexts(), c.after);
        EXPECT_EQ(ModelCells(), c.after);
        EXPECT_EQ(PictureAgainstModel(), 0);
        // The 4 that New, Open or the paste took away is not announced.
        EXPECT_EQ(CountSounds("EXPLOSION", change), c.change == "key ctrl+n\nkey 5" ? 1 : 0);
        EXPECT_EQ(CountSounds("SLAP", change), 0);
        for (const std::string& line : ConsoleLinesSince(lines)) {
            EXPECT_EQ(line.find("N\u00b04"), std::string::npos) << line;
        }
    }
}

// Undo and redo walk the grid's history, each step through the steps of
// the change it stands for: a placing drops, a clearing clears, a whole
// grid is drawn as Open draws it.
TEST_F(Keyboard, UndoAndRedoWalkTheGridsHistory)
{
    OpenControls();
    Run("key ctrl+z");
    Settle();
    EXPECT_EQ(LastLine(), "Nothing to undo");

    const std::string bad =
        WriteFile("bad.txt", FileText({"550000000", "000000000", "000000000", "000000000", "000000000", "000000000",
                                       "000000000", "000000000", "000000000"}));
    struct Step {
        std::vector<std::string> script;
        const char* undone_by; // what taking it back sounds like
    };
    const Step steps[] = {
        {{"key 5"}, "SLAP"},
        {{"key Right", "key 6"}, "SLAP"},
        {{"key 7"}, "EXPLOSION"}, // the 7 replaces the 6: undo drops the 6 again
        {{"key Delete"}, "EXPLOSION"},
        {{"open-file " + PuzzleFile(), "click fCommandButtons bLoad"}, nullptr},
        {{"key ctrl+n"}, nullptr},
        {{"clipboard " + PuzzleLine, "key ctrl+v", "key ctrl+End", "key Left", "key Left", "key 1"}, "SLAP"},
        {{"open-file " + bad, "click fCommandButtons bLoad"}, nullptr}, // refused: the grid is emptied
    };
    std::vector<std::string> grids{GridTexts()};
    for (const Step& step : steps) {
        Steps(step.script);
        grids.push_back(GridTexts());
    }
    // The paste and the typed 1 are two changes.
    ASSERT_EQ(grids.size(), std::size(steps) + 1);

    // Back to the start; ctrl+shift+z and ctrl+y forward again.
    std::vector<std::string> undo_order;
    for (std::size_t i = grids.size() - 1; i > 0; --i) {
        const Mark before = Here();
        Steps({"key ctrl+z"});
        const std::size_t change = i - 1; // the step taken back
        std::vector<std::string> expected = {grids[i - 1]};
        if (change == 6) {
            // The paste's step held two changes: the typed 1 first.
            EXPECT_EQ(CountSounds("SLAP", before), 1);
            Steps({"key ctrl+z"});
        } else if (steps[change].undone_by) {
            EXPECT_EQ(CountSounds(steps[change].undone_by, before), 1) << "undo of step " << change;
        } else {
            EXPECT_EQ(LastLine(), "Undo: the grid before") << "undo of step " << change;
        }
        EXPECT_EQ(GridTexts(), grids[i - 1]) << "undo of step " << change;
        EXPECT_EQ(ModelCells(), grids[i - 1]) << "undo of step " << change;
        EXPECT_EQ(PictureAgainstModel(), 0) << "undo of step " << change;
    }
    Steps({"key ctrl+z"});
    EXPECT_EQ(LastLine(), "Nothing to undo");
    for (std::size_t i = 1; i < grids.size(); ++i) {
        Steps({i % 2 ? "key ctrl+y" : "key ctrl+shift+z"});
        if (i - 1 == 6) Steps({"key ctrl+y"});
        EXPECT_EQ(GridTexts(), grids[i]) << "redo of step " << i - 1;
        EXPECT_EQ(ModelCells(), grids[i]) << "redo of step " << i - 1;
        EXPECT_EQ(PictureAgainstModel(), 0) << "redo of step " << i - 1;
    }
    Steps({"key ctrl+y"});
    EXPECT_EQ(LastLine(), "Nothing to redo");

    // A new change after an undo: what could be redone is gone.
    Steps({"key ctrl+z", "key ctrl+z", "key 1", "key ctrl+y"});
    EXPECT_EQ(LastLine(), "Nothing to redo");
}

// Undo in the middle of a clearing brings the digit back; undo after a
// reveal brings back the puzzle, before Ignation.
TEST_F(Keyboard, UndoTakesBackAClearingUnderWayAndASolve)
{
    OpenControls();
    Steps({"key 5"});
    Run("key Delete");
    Advance(200);
    Run("key ctrl+z");
    Settle();
    EXPECT_EQ(GridTexts(), "5" + std::string(80, '0'));
    EXPECT_EQ(ModelCells(), GridTexts());
    EXPECT_EQ(PictureAgainstModel(), 0);

    LoadFile(WriteFile("puzzle.txt", FileText(Puzzle)));
    Click(Ignation);
    Settle();
    ASSERT_EQ(GridTexts(), Joined(Solution));
    Steps({"key ctrl+z"});
    EXPECT_EQ(GridTexts(), Joined(Puzzle));
    EXPECT_EQ(ModelCells(), Joined(Puzzle));
    EXPECT_EQ(PictureAgainstModel(), 0);
    Steps({"key ctrl+y"});
    EXPECT_EQ(GridTexts(), Joined(Solution));
    EXPECT_EQ(PictureAgainstModel(), 0);
}

// A puzzle named on the command line opens as a dropped file once PLAY has
// lit the controls; a file dropped on any of the console's windows opens as
// on the main window.
TEST_F(Keyboard, PuzzlesOpenFromTheCommandLineAndFromEveryWindow)
{
    const std::string path = PuzzleFile();
    fMain->OpenWhenAllowed(path);
    Start();
    EXPECT_EQ(GridTexts(), std::string(81, '0'));
    ClickPlay();
    Settle(30000);
    EXPECT_EQ(GridTexts(), Joined(Puzzle));
    EXPECT_EQ(LastLine(), "puzzle.txt loaded");
    EXPECT_EQ(PictureAgainstModel(), 0);

    // A point on each window's pixels.
    for (const char* window : {"fHAL 100 100", "fNumberButtons 165 33", "fCommandButtons 37 35", "fMain 200 200"}) {
        SCOPED_TRACE(window);
        Steps({"key ctrl+n"});
        ASSERT_EQ(GridTexts(), std::string(81, '0'));
        Steps({std::string("drop-file ") + window + " " + path});
        EXPECT_EQ(GridTexts(), Joined(Puzzle));
    }
}
