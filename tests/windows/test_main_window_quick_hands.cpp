// SPDX-License-Identifier: GPL-3.0-or-later
// The main window on the stage: what a person does faster than the
// choreography, and puzzles from elsewhere (typed, pasted, dropped files).
#include <QImage>
#include <algorithm>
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

// ------------------------------------------------------------- quick hands
//
// What a person does faster than the choreography: drops that overlap,
// controls pressed while they change, Ignation while the palette lights up.

class QuickHands : public MainWindow { };

TEST_F(QuickHands, DropsInFlightEachEndWithTheirOwnCellAndDigit)
{
    struct Case {
        const char* how;
        std::vector<std::string> script; // each line 100 ms after the last
        std::vector<std::string> console;
        std::vector<std::string> outcomes;
    };
    const Case cases[] = {
        {"two fives by mouse on far cells",
         {"click fNumberButtons bNb5", "click fMain cell 0 0", "click fMain cell 8 8"},
         {"Dropping N\u00b05... Success", "Dropping N\u00b05... Success"},
         {"EXPLOSION", "EXPLOSION"}},
        {"a four and a seven by keyboard",
         {"click fNumberButtons bNb4", "key Right", "click fNumberButtons bNb7", "key Down"},
         {"Dropping N\u00b04... Success", "Dropping N\u00b07... Success"},
         {"EXPLOSION", "EXPLOSION"}},
        {"a four typed, a move that drops nothing and a seven typed",
         {"key 4", "key ctrl+End", "key 7"},
         {"Dropping N\u00b04... Success", "Dropping N\u00b07... Success"},
         {"EXPLOSION", "EXPLOSION"}},
        {"a refused five while a placed one falls",
         {"click fNumberButtons bNb5", "click fMain cell 0 0", "click fMain cell 0 5"},
         {"Dropping N\u00b05... Success", "Dropping N\u00b05... Failed"},
         {"EXPLOSION", "PLOUF"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        Restart();
        OpenControls();
        const std::size_t lines = ConsoleLines().size();
        const Mark start = Here();
        for (const std::string& line : c.script) {
            Run(line);
            Advance(100);
        }
        EXPECT_GE(TfDropNumber::AliveCount(), 2);
        Settle();
        EXPECT_EQ(DropLines(lines), c.console);
        std::vector<std::string> outcomes;
        for (const std::string& name : SoundNames(start)) {
            if (name == "EXPLOSION" || name == "PLOUF") outcomes.push_back(name);
        }
        EXPECT_EQ(outcomes, c.outcomes);
        EXPECT_EQ(PictureAgainstModel(), 0);
        EXPECT_EQ(GridTexts(), ModelCells());
    }
}

TEST_F(QuickHands, WhatChangesBeforeTheExplosionDoesNotChangeWhatItShows)
{
    struct Case {
        const char* how;
        std::string meanwhile; // during the zoom of a 5 dropped on (2, 2)
        std::vector<std::string> drops;
    };
    const std::vector<std::string> success{"Dropping N\u00b05... Success"};
    // New takes the 5 off the grid: its drop ends without a word.
    for (const Case& c : {Case{"seven chosen", "click fNumberButtons bNb7", success},
                          Case{"delete chosen", "click fNumberButtons SpeedButton1", success},
                          Case{"New", "click fCommandButtons bNew", {}}}) {
        SCOPED_TRACE(c.how);
        Restart();
        OpenControls();
        const std::size_t lines = ConsoleLines().size();
        Choose(5);
        ClickCell(2, 2);
        Advance(200);
        Run(c.meanwhile);
        Settle();
        EXPECT_EQ(DropLines(lines), c.drops);
        EXPECT_EQ(PictureAgainstModel(), 0);
        EXPECT_EQ(GridTexts(), ModelCells());
    }
}

TEST_F(QuickHands, IgnationWhileThePaletteLightsUpLeavesTheConsoleUsable)
{
    struct Case {
        const char* grid;
        const Rows* rows;
        bool palette; // lit after the solve
    };
    for (const Case& c : {Case{"full", &Solution, false}, Case{"unsolvable", &Unsolvable, true}}) {
        SCOPED_TRACE(c.grid);
        Restart();
        Start();
        ClickPlay();
        // The commands are lit some seconds before the palette.
        ASSERT_TRUE(RunUntil([] { return fCommandButtons->bIgnation->Enabled(); }, 30000, 10));
        ASSERT_EQ(fNumberButtons->State(), TfNumberButtons::TState::Activating);
        Run("open-file " + WriteFile(std::string(c.grid) + ".txt", FileText(*c.rows)));
        Click(Load);
        Click(Ignation);
        Settle();
        EXPECT_TRUE(fDoor->Opened);
        EXPECT_EQ(fNumberButtons->State(), TfNumberButtons::TState::Active);
        EXPECT_TRUE(CommandsAre(true));
        EXPECT_TRUE(PaletteIs(c.palette));
        EXPECT_TRUE(fMain->Grid.Enabled);
    }
}

TEST_F(QuickHands, PlayAtAnyMomentOfTheChainsLeavesOneConsole)
{
    // A second (and third) PLAY at moments of the opening chain, and of the
    // closing chain that follows a settled opening.
    for (const bool closing : {false, true}) {
        for (double first = 0; first <= 15000; first += 500) {
            for (const double second : {-1.0, 300.0}) {
                const std::string why = std::string(closing ? "closing" : "opening") + ", PLAY at +" +
                                        std::to_string(int(first)) + " then +" + std::to_string(int(second));
                SCOPED_TRACE(why);
                Restart();
                Start();
                if (closing) {
                    ClickPlay();
                    Settle(30000);
                }
                ClickPlay();
                Advance(first);
                if (fMain->bPlay->Enabled()) ClickPlay();
                if (second >= 0) {
                    Advance(second);
                    if (fMain->bPlay->Enabled()) ClickPlay();
                }
                Settle(60000);
                ExpectOneConsole(why);
                if (HasFailure()) return;
            }
        }
    }
}

TEST_F(QuickHands, NewWhileTheControlsSwitchOffLightsNoButtonUnderTheCover)
{
    OpenControls();
    ClickPlay();
    // Some palette buttons are off already, New is still lit.
    ASSERT_TRUE(RunUntil([] { return !fNumberButtons->bNb5->Enabled(); }, 5000, 10));
    ASSERT_TRUE(fCommandButtons->bNew->Enabled());
    Click(New);
    Settle(60000);
    EXPECT_FALSE(fDoor->Opened);
    ExpectOneConsole("New during the switching off");
}

TEST_F(QuickHands, SolveCountsPast32Bits)
{
    OpenControls();
    Rows one_empty = Solution;
    one_empty[0] = "034678912";
    LoadFile(WriteFile("one.txt", FileText(one_empty)));
    const std::size_t lines = ConsoleLines().size();
    Click(Ignation);
    ASSERT_TRUE(Events(fMain, TfMain::idReveal, rpEnd).empty());
    // The search has run: its count is shown when the reveal ends.
    fMain->Sudoku().SetCount = 5'000'000'123LL;
    Settle();
    const auto shown = ConsoleLinesSince(lines);
    EXPECT_NE(std::find(shown.begin(), shown.end(), "SetValues count : 5000000123"), shown.end())
        << testing::PrintToString(shown);
}

// ------------------------------------------------------------------ puzzles from elsewhere

TEST_F(QuickHands, TypingIsThePaletteButtonAndAClickOnTheCurrentCell)
{
    // Each pair: what a person types, and the clicks it stands for, each
    // line once the last has settled (a click would otherwise meet the drop
    // window still zooming over the grid; quick typing is a case of the
    // drops in flight).
    struct Case {
        const char* how;
        std::vector<std::string> typed, clicked;
    };
    const Case cases[] = {
        {"a digit", {"key 5"}, {"click fNumberButtons bNb5", "click fMain cell 0 0"}},
        // A typed number is never dropped by a move: the move only makes
        // another cell current.
        {"digits and moves",
         {"key 4", "key Right", "key 7", "key Down", "key 9"},
         {"click fNumberButtons bNb4", "click fMain cell 0 0", "click fNumberButtons bNb7", "click fMain cell 1 0",
          "click fNumberButtons bNb9", "click fMain cell 1 1"}},
        {"a refused digit",
         {"key 3", "key Right", "key 3"},
         {"click fNumberButtons bNb3", "click fMain cell 0 0", "click fNumberButtons bNb3", "click fMain cell 1 0"}},
        {"Delete, Backspace, 0 and the dot",
         {"key 6", "key Delete", "key 2", "key BackSpace", "key 8", "key 0", "key 1", "key ."},
         {"click fNumberButtons bNb6", "click fMain cell 0 0", "click fNumberButtons SpeedButton1",
          "click fMain cell 0 0", "click fNumberButtons bNb2", "click fMain cell 0 0",
          "click fNumberButtons SpeedButton1", "click fMain cell 0 0", "click fNumberButtons bNb8",
          "click fMain cell 0 0", "click fNumberButtons SpeedButton1", "click fMain cell 0 0",
          "click fNumberButtons bNb1", "click fMain cell 0 0", "click fNumberButtons SpeedButton1",
          "click fMain cell 0 0"}},
    };
    struct Outcome {
        std::vector<std::string> sounds, console;
        std::string cells;
        QImage main, palette;
    };
    const auto play = [&](const std::vector<std::string>& script) {
        Restart();
        OpenControls();
        const std::size_t lines = ConsoleLines().size();
        const Mark start = Here();
        for (const std::string& line : script) {
            Run(line);
            Settle();
        }
        return Outcome{SoundNames(start), ConsoleLinesSince(lines), GridTexts(), MainSurface(),
                       fNumberButtons->GetSurface()};
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        const Outcome typed = play(c.typed);
        EXPECT_EQ(GridTexts(), ModelCells());
        EXPECT_EQ(PictureAgainstModel(), 0);
        // Typing marks the current cell; the clicks leave it unmarked.
        ASSERT_TRUE(fMain->MarkedCell());
        const QRect marked = CellRect(fMain->MarkedCell()->x(), fMain->MarkedCell()->y());
        const Outcome clicked = play(c.clicked);
        EXPECT_FALSE(fMain->MarkedCell());
        EXPECT_EQ(typed.sounds, clicked.sounds);
        EXPECT_EQ(typed.console, clicked.console);
        EXPECT_EQ(typed.cells, clicked.cells);
        EXPECT_EQ(Differences(typed.main, clicked.main) - Differences(typed.main, clicked.main, marked), 0);
        EXPECT_EQ(Differences(typed.palette, clicked.palette), 0);
    }

    // With the palette dark nothing is dropped, by keys as by clicks.
    Restart();
    Start();
    const Mark dark = Here();
    Run("key 5");
    Run("key Delete");
    Settle();
    EXPECT_TRUE(SoundNames(dark).empty());
    EXPECT_EQ(GridTexts(), std::string(81, '0'));
}

TEST_F(QuickHands, PasteLoadsAPuzzleAsOpenDoesAndCopyGivesOneLine)
{
    const std::string line = "53..7....6..195....98....6.8...6...34..8.3..17...2...6.6....28....419..5....8..79";
    // Before the console is open, Open is not allowed: neither is a paste.
    Start();
    Run("clipboard " + line);
    Run("key ctrl+v");
    Settle();
    EXPECT_EQ(GridTexts(), std::string(81, '0'));

    struct Case {
        const char* key;
        std::string clipboard;
    };
    const Case cases[] = {
        {"ctrl+v", line},
        {"shift+Insert", "#A from a web page\\n" + Joined(Puzzle)},
        {"ctrl+V", std::string(line).replace(2, 1, "-").replace(3, 1, "-")}, // not one mark: fails below
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        Restart();
        OpenControls();
        Drop(9, 4, 4);
        const std::string before = GridTexts();
        const std::size_t lines = ConsoleLines().size();
        Run("clipboard " + c.clipboard);
        Run(std::string("key ") + c.key);
        Settle();
        if (&c == &cases[2]) {
            EXPECT_EQ(ConsoleLinesSince(lines),
                      (std::vector<std::string>{"Error: the clipboard holds no puzzle: 79 cells read, 81 needed"}));
            EXPECT_EQ(GridTexts(), before);
            continue;
        }
        EXPECT_EQ(ConsoleLinesSince(lines), (std::vector<std::string>{"New grid", "Clipboard loaded"}));
        EXPECT_EQ(GridTexts(), Joined(Puzzle));
        EXPECT_EQ(ModelCells(), Joined(Puzzle));
        EXPECT_EQ(PictureAgainstModel(), 0);

        // Copy: one line of 81, '.' for an empty cell, and a line feed.
        Run("key ctrl+c");
        EXPECT_EQ(session.Desktop().ClipboardText().toStdString(), line + "\n");
        EXPECT_TRUE(Contains("clipboard: " + line + "\\n"));
    }
}

TEST_F(QuickHands, FilesOfOtherProgramsOpenByDialogOrDrop)
{
    const std::string line = "53..7....6..195....98....6.8...6...34..8.3..17...2...6.6....28....419..5....8..79";
    std::string framed; // a Simple Sudoku .ss file
    for (int row = 0; row < 9; ++row) {
        if (row == 3 || row == 6) framed += "---+---+---\n";
        for (int col = 0; col < 9; ++col) framed += std::string(col == 3 || col == 6 ? "|" : "") + line[row * 9 + col];
        framed += "\n";
    }
    const std::string sdk = WriteFile("puzzle.sdk", "#A someone\n[Puzzle]\n" + FileText(Puzzle, "\n") + "[State]\n1\n");
    const std::string ss = WriteFile("Puzzle.SS", framed);
    const std::string txt = WriteFile("line.txt", line + "\n"); // our own format reads nine lines only

    // Dropped before the console is open: refused, nothing read.
    Start();
    Run("drop-file fMain 200 200 " + sdk);
    Settle();
    EXPECT_EQ(GridTexts(), std::string(81, '0'));

    struct Case {
        const char* how;
        std::string command, path, loaded;
    };
    const Case cases[] = {
        {"an .sdk opened", "open-file", sdk, "puzzle.sdk loaded"},
        {"an .ss dropped", "drop-file fMain 200 200", ss, "Puzzle.SS loaded"},
        {"one line in a .txt", "open-file", txt,
         "Error: line.txt is not a valid file\nReason: line 1 is not nine digits: '.' at column 3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        Restart();
        OpenControls();
        const std::size_t lines = ConsoleLines().size();
        Run(c.command + " " + c.path);
        if (c.command == "open-file") Click(Load);
        Settle();
        const bool valid = c.loaded.find("Error") == std::string::npos;
        // A file that is no grid leaves a new grid, said again.
        std::vector<std::string> said{"New grid"};
        for (QString line : QString::fromStdString(c.loaded).split(u'\n')) said.push_back(line.toStdString());
        if (!valid) said.push_back("New grid");
        EXPECT_EQ(ConsoleLinesSince(lines), said);
        EXPECT_EQ(GridTexts(), valid ? Joined(Puzzle) : std::string(81, '0'));
        EXPECT_EQ(PictureAgainstModel(), 0);
    }
    EXPECT_EQ(session.Desktop().OpenFilters(),
              (QStringList{"All files (*)", "Grid files (*.txt)", "Sudoku files (*.sdk *.ss)"}));
}
