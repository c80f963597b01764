// SPDX-License-Identifier: GPL-3.0-or-later
// The main window on the stage: editing the grid, by drops from the palette
// and by the keyboard, and the cursor over it.
#include <QImage>
#include <algorithm>
#include <cmath>
#include <cstdlib>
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

// ------------------------------------------------------------ grid editing

TEST_F(MainWindow, DroppingAFiveOnAnEmptyCellExplodesDrawsItAndShakes)
{
    OpenControls();
    const QPoint home = MainAt();
    Choose(5);
    EXPECT_EQ(fMain->SelectedNumber, 5);
    const Mark click = Here();
    ClickCell(2, 1);
    EXPECT_EQ(fMain->DropResult, 2);
    EXPECT_EQ(fMain->Grid.Cells(2, 1), "5"); // model and text at once
    EXPECT_EQ(fMain->Sudoku().GetCell(2, 1), 5);
    EXPECT_EQ(TfDropNumber::AliveCount(), 1);

    // Nothing in the cell until the explosion starts, then the green 5 at once.
    ExpectedMain empty;
    ASSERT_TRUE(RunUntil([this] { return !Events(fMain, TfMain::idShowPlaced, rpStep).empty(); }, 5000, 1));
    const double explosion = SoundTime("EXPLOSION", click);
    const double drawn = Events(fMain, TfMain::idShowPlaced, rpStep)[0].t;
    EXPECT_EQ(Events(fMain, TfMain::idShowPlaced, rpStep)[0].data, CellData(2, 1));
    EXPECT_GE(explosion, click.t + 15 * 40);
    EXPECT_LE(drawn - explosion, 1);
    ExpectedMain five;
    five.Digit(2, 1, 5, false);
    EXPECT_EQ(Differences(MainSurface(), five.Surface(), CellRect(2, 1)), 0);

    // The shake: while each level report pauses the window for 20 ms, it
    // stands Data / 10000 pixels right and down; otherwise it is home.
    struct Sample {
        double t;
        QPoint at;
    };
    auto samples = std::make_shared<std::vector<Sample>>();
    for (double t = std::ceil(Now()); t < Now() + SoundLength("EXPLOSION") + 200; t += 2) {
        session.Clock().AtTime(t, [this, samples, t] { samples->push_back({t, MainAt()}); });
    }
    Settle();
    EXPECT_EQ(MainAt(), home);
    const auto levels = Events(fMain, TfMain::idPlaced, rpSoundLevel, click);
    ASSERT_GT(levels.size(), 10u);
    int moved = 0, biggest = 0;
    for (const Sample& sample : *samples) {
        const QPoint offset = sample.at - home;
        int want = 0;
        for (const Event& level : levels) {
            if (sample.t > level.t + 1 && sample.t < level.t + 19) want = static_cast<int>(level.data / 10000);
        }
        const bool in_doubt = std::any_of(levels.begin(), levels.end(), [&](const Event& level) {
            return std::abs(sample.t - level.t) <= 1 || std::abs(sample.t - level.t - 20) <= 1;
        });
        if (in_doubt) continue;
        EXPECT_EQ(offset, QPoint(want, want)) << "at " << sample.t;
        moved += want > 0;
        biggest = std::max(biggest, offset.x());
    }
    EXPECT_GT(moved, 0);
    EXPECT_LE(biggest, 3);

    EXPECT_EQ(SoundNames(click), (std::vector<std::string>{"BEEP", "EXPLOSION"}));
    EXPECT_EQ(ConsoleLines().back(), "Dropping N\u00b05... Success");
    EXPECT_EQ(TfDropNumber::AliveCount(), 0);
    // On the screen, through the open door.
    EXPECT_EQ(ScreenDifferences(five.Surface(), CellRect(2, 1)), 0);
    EXPECT_EQ(Differences(MainSurface(), five.Surface(), GridBounds), 0);
}

TEST_F(MainWindow, RefusedDropsPloufAndChangeNothing)
{
    OpenControls();
    Drop(5, 0, 0);
    const QImage picture = MainSurface().copy();
    const std::string texts = GridTexts();
    const std::string model = ModelCells();
    ASSERT_EQ(texts.substr(0, 2), "50");

    struct Case {
        const char* why;
        int col, row;
    };
    for (const auto& [why, col, row] : {Case{"the same digit again", 0, 0}, Case{"the same row", 6, 0},
                                        Case{"the same column", 0, 7}, Case{"the same box", 2, 2}}) {
        const Mark click = Here();
        ClickCell(col, row);
        EXPECT_EQ(fMain->DropResult, 0) << why;
        Settle();
        EXPECT_EQ(SoundNames(click), (std::vector<std::string>{"BEEP", "PLOUF", "I_CANNOT_DO_THAT"})) << why;
        EXPECT_EQ(Events(fHAL, TfHAL::idCannotDoThat, rpCue, click).size(), 1u) << why;
        EXPECT_EQ(ConsoleLines().back(), "Dropping N\u00b05... Failed") << why;
        EXPECT_EQ(GridTexts(), texts) << why;
        EXPECT_EQ(ModelCells(), model) << why;
        EXPECT_EQ(Differences(MainSurface(), picture, QRect(0, 0, 700, 505)), 0) << why;
    }
}

TEST_F(MainWindow, ALegalDigitReplacesTheOneInTheCell)
{
    OpenControls();
    Drop(5, 4, 4);
    Choose(3);
    const Mark second = Here();
    ClickCell(4, 4);
    Settle();
    EXPECT_EQ(SoundNames(second).back(), "EXPLOSION");
    EXPECT_EQ(fMain->Grid.Cells(4, 4), "3");
    EXPECT_EQ(fMain->Sudoku().GetCell(4, 4), 3);
    EXPECT_EQ(ConsoleLines().back(), "Dropping N\u00b03... Success");
    ExpectedMain three;
    three.Digit(4, 4, 3, false);
    EXPECT_EQ(Differences(MainSurface(), three.Surface(), GridBounds), 0);
}

TEST_F(MainWindow, DeleteFadesAFilledCellOutAndClearsIt)
{
    OpenControls();
    Drop(7, 3, 5);
    Choose(99);
    const std::size_t lines_before = ConsoleLines().size();
    const Mark click = Here();
    ClickCell(3, 5);
    EXPECT_EQ(fMain->DropResult, 1);
    EXPECT_EQ(fMain->Grid.Cells(3, 5), "7"); // until the fade ends

    // Each of the 15 steps shows the green 7 fainter: 255 - 17 x step.
    std::size_t seen = 0;
    while (Events(fMain, TfMain::idClear, rpEnd, click).empty()) {
        ASSERT_TRUE(RunUntil([&] { return Events(fMain, TfMain::idClear, AnyPhase, click).size() > seen; }, 2000, 1));
        const auto events = Events(fMain, TfMain::idClear, AnyPhase, click);
        for (; seen < events.size(); ++seen) {
            if (events[seen].phase != rpStep) continue;
            ExpectedMain fading;
            fading.Digit(3, 5, 7, false, static_cast<std::uint8_t>(255 - 17 * events[seen].step));
            EXPECT_EQ(events[seen].data, CellData(3, 5));
            EXPECT_EQ(Differences(MainSurface(), fading.Surface(), CellRect(3, 5)), 0) << "step " << events[seen].step;
        }
    }
    Settle();
    EXPECT_EQ(Events(fMain, TfMain::idClear, rpStep, click).size(), 15u);
    EXPECT_EQ(SoundNames(click), (std::vector<std::string>{"BEEP", "SLAP"}));
    EXPECT_EQ(SoundTime("SLAP", click), Events(fMain, TfMain::idClear, rpEnd, click)[0].t);
    EXPECT_EQ(ConsoleLinesSince(lines_before), (std::vector<std::string>{"Cell cleared"}));
    EXPECT_EQ(fMain->Grid.Cells(3, 5), "");
    EXPECT_EQ(fMain->Sudoku().GetCell(3, 5), 0);
    EXPECT_EQ(Differences(MainSurface(), ExpectedMain().Surface(), GridBounds), 0);
}

TEST_F(MainWindow, DeleteOnAnEmptyCellOnlyBeeps)
{
    OpenControls();
    Choose(99);
    const std::size_t lines_before = ConsoleLines().size();
    const QImage picture = MainSurface().copy();
    const Mark click = Here();
    ClickCell(6, 6);
    EXPECT_EQ(fMain->DropResult, 0);
    EXPECT_EQ(TfDropNumber::AliveCount(), 0);
    Settle();
    EXPECT_EQ(SoundNames(click), (std::vector<std::string>{"BEEP"}));
    EXPECT_TRUE(Events(fMain, TfMain::idClear, AnyPhase, click).empty());
    EXPECT_TRUE(Events(fMain, TfMain::idRefused, AnyPhase, click).empty());
    EXPECT_TRUE(ConsoleLinesSince(lines_before).empty());
    EXPECT_EQ(Differences(MainSurface(), picture, QRect(0, 0, 700, 505)), 0);
}

TEST_F(MainWindow, KeyboardMovesDropOnTheNewCurrentCell)
{
    OpenControls();
    Choose(4);
    struct Case {
        const char* key;
        int col, row;     // the current cell after the key
        const char* text; // what it then holds
    };
    ExpectedMain expected;
    for (const auto& [key, col, row, text] :
         {Case{"Right", 1, 0, "4"}, Case{"Down", 1, 1, ""}, Case{"Down", 1, 2, ""}, Case{"Down", 1, 3, ""},
          Case{"Right", 2, 3, "4"}, Case{"Left", 1, 3, ""}, Case{"Left", 0, 3, ""}}) {
        const Mark before = Here();
        Run(std::string("key ") + key);
        Settle();
        EXPECT_EQ(QPoint(fMain->Grid.Col, fMain->Grid.Row), QPoint(col, row)) << key;
        EXPECT_EQ(fMain->Grid.Cells(col, row), text) << key << " to " << col << "," << row;
        // Every move drops: placed where allowed, refused where the rules forbid.
        const auto sounds = SoundNames(before);
        ASSERT_GE(sounds.size(), 2u) << key;
        EXPECT_EQ(sounds[0], "BEEP") << key;
        EXPECT_EQ(sounds[1], *text ? "EXPLOSION" : "PLOUF") << key << " to " << col << "," << row;
        if (*text) expected.Digit(col, row, 4, false);
    }
    // The keys are in use: the current cell shows its mark.
    expected.Marker(0, 3);
    EXPECT_EQ(Differences(MainSurface(), expected.Surface(), GridBounds), 0);

    // Against the left edge a Left moves nothing and drops nothing.
    const Mark before = Here();
    Run("key Left");
    Settle();
    EXPECT_EQ(fMain->Grid.Col, 0);
    EXPECT_TRUE(Sounds(before).empty());
}

// Home, End, Page Up and Page Down go to the first or last column or row,
// with Ctrl Home and End to the first or last cell; like the arrows, each
// move raises the grid's click, so the chosen 5 drops on the new cell.
// Shift keeps the range selection's anchor; keys that move nothing, Alt
// chords and the editing keys do nothing.
TEST_F(MainWindow, GridKeysMoveTheCurrentCellAndDrop)
{
    OpenControls();
    ClickCell(4, 4); // nothing chosen yet: the click only makes the cell current
    Choose(5);
    enum Outcome { Placed, Refused, Nothing };
    struct Case {
        const char* key;
        int col, row;    // the current cell after the key
        Outcome outcome; // of the drop on it
        QRect selection; // in cells
    };
    const Case cases[] = {
        {"Home", 0, 4, Placed, {0, 4, 1, 1}},
        {"End", 8, 4, Refused, {8, 4, 1, 1}}, // a 5 in the row already
        {"PageUp", 8, 0, Placed, {8, 0, 1, 1}},
        {"PageDown", 8, 8, Refused, {8, 8, 1, 1}}, // and in the column
        {"PageDown", 8, 8, Nothing, {8, 8, 1, 1}}, // there already
        {"ctrl+Home", 0, 0, Refused, {0, 0, 1, 1}},
        {"ctrl+Home", 0, 0, Nothing, {0, 0, 1, 1}},
        {"PageUp", 0, 0, Nothing, {0, 0, 1, 1}},
        {"ctrl+End", 8, 8, Refused, {8, 8, 1, 1}},
        {"shift+Left", 7, 8, Placed, {7, 8, 2, 1}},
        {"shift+Up", 7, 7, Refused, {7, 7, 2, 2}},
        {"shift+ctrl+Home", 0, 0, Refused, {0, 0, 9, 9}},
        {"End", 8, 0, Refused, {8, 0, 1, 1}},
        {"alt+Home", 8, 0, Nothing, {8, 0, 1, 1}},
        {"alt+Down", 8, 0, Nothing, {8, 0, 1, 1}},
        {"Insert", 8, 0, Nothing, {8, 0, 1, 1}},
        {"Tab", 8, 0, Nothing, {8, 0, 1, 1}},
    };
    for (const auto& [key, col, row, outcome, selection] : cases) {
        const std::string before_texts = GridTexts();
        const Mark before = Here();
        Run(std::string("key ") + key);
        Settle();
        EXPECT_EQ(QPoint(fMain->Grid.Col, fMain->Grid.Row), QPoint(col, row)) << key;
        EXPECT_EQ(fMain->Grid.Selection, selection) << key;
        const std::vector<std::string> heard = SoundNames(before);
        switch (outcome) {
        case Placed:
            EXPECT_EQ(heard, (std::vector<std::string>{"BEEP", "EXPLOSION"})) << key;
            EXPECT_EQ(fMain->Grid.Cells(col, row), "5") << key;
            break;
        case Refused: // and the eye says it cannot
            EXPECT_EQ(heard, (std::vector<std::string>{"BEEP", "PLOUF", "I_CANNOT_DO_THAT"})) << key;
            EXPECT_EQ(GridTexts(), before_texts) << key;
            break;
        case Nothing:
            EXPECT_TRUE(heard.empty()) << key;
            EXPECT_TRUE(Events(fMain, TfMain::idBeep, AnyPhase, before).empty()) << key;
            break;
        }
    }
    std::string placed(81, '0');
    for (const QPoint cell : {QPoint(0, 4), QPoint(8, 0), QPoint(7, 8)}) placed[cell.y() * 9 + cell.x()] = '5';
    EXPECT_EQ(GridTexts(), placed);
}

// The second press of a double click on the grid does not click again: one
// drop, not a second one refused on the digit the first has just placed.
TEST_F(MainWindow, DoubleClickOnTheGridDropsOnce)
{
    OpenControls();
    Choose(5);
    const Mark before = Here();
    Run("dblclick fMain cell 3 2");
    EXPECT_EQ(TfDropNumber::AliveCount(), 1);
    Settle();
    EXPECT_EQ(SoundNames(before), (std::vector<std::string>{"BEEP", "EXPLOSION"}));
    EXPECT_EQ(fMain->Grid.Cells(3, 2), "5");
}

// A shift-click only extends the range selection: its click acts on the
// cell that was current. A press dragged to another cell, even out of the
// window, acts on the cell where it went down, on the release.
TEST_F(MainWindow, ShiftClicksAndDragsActOnTheCurrentCell)
{
    OpenControls();
    Choose(5);
    ClickCell(2, 2);
    Settle();
    ASSERT_EQ(fMain->Grid.Cells(2, 2), "5");

    const auto at = [](int col, int row) { return "cell " + std::to_string(col) + " " + std::to_string(row); };
    Mark before = Here();
    Run("click fMain " + at(5, 6) + " shift");
    Settle();
    EXPECT_EQ(QPoint(fMain->Grid.Col, fMain->Grid.Row), QPoint(2, 2));
    EXPECT_EQ(fMain->Grid.Selection, QRect(QPoint(2, 2), QPoint(5, 6)));
    EXPECT_EQ(SoundNames(before), (std::vector<std::string>{"BEEP", "PLOUF", "I_CANNOT_DO_THAT"}))
        << "the 5 again on (2, 2)";
    EXPECT_EQ(fMain->Grid.Cells(5, 6), "");
    // Shift and a key move the current cell and keep the shift-click's anchor.
    Run("key shift+Right");
    Settle();
    EXPECT_EQ(fMain->Grid.Selection, QRect(QPoint(3, 2), QPoint(5, 6)));

    // Pressed on (1, 4), dragged over (6, 6) and released there: nothing
    // until the release, then the 5 on (1, 4).
    before = Here();
    Run("press fMain " + at(1, 4) + "\nmove fMain " + at(4, 4) + "\nmove fMain " + at(6, 6));
    RunFor(1000);
    EXPECT_TRUE(Sounds(before).empty());
    EXPECT_EQ(QPoint(fMain->Grid.Col, fMain->Grid.Row), QPoint(1, 4));
    Run("release fMain " + at(6, 6));
    Settle();
    EXPECT_EQ(SoundNames(before), (std::vector<std::string>{"BEEP", "EXPLOSION"}));
    EXPECT_EQ(fMain->Grid.Cells(1, 4), "5");
    EXPECT_EQ(fMain->Grid.Cells(6, 6), "");

    // Released over the palette: the main window still gets the release.
    before = Here();
    Run("press fMain " + at(7, 3) + "\nmove fNumberButtons 100 30\nrelease fNumberButtons 100 30");
    Settle();
    EXPECT_EQ(SoundNames(before), (std::vector<std::string>{"BEEP", "EXPLOSION"}));
    EXPECT_EQ(fMain->Grid.Cells(7, 3), "5");
    EXPECT_EQ(fMain->SelectedNumber, 5) << "no palette click";

    // A palette button pressed and released off it is no click.
    before = Here();
    Run("press fNumberButtons bNb1\nmove fNumberButtons 200 50\nrelease fMain " + at(0, 8));
    Settle();
    EXPECT_EQ(fMain->SelectedNumber, 5);
    EXPECT_EQ(SoundNames(before), (std::vector<std::string>{"BEEP"})) << "the press beeps, no drop";
}

// The pointer's shape over the grid shows what a click there would do:
// no-drop with nothing chosen, drag with delete, the cross with a digit;
// the palette's and commands' buttons show the pointing hand once lit.
TEST_F(MainWindow, CursorShowsTheChoiceOverTheGridAndTheHandOverButtons)
{
    const auto grid = [](int col, int row) { return "cell " + std::to_string(col) + " " + std::to_string(row); };
    Start();
    EXPECT_TRUE(LinesOf(transcript.view(), {"cursor"}).empty()) << "nothing points yet";
    Run("hover fNumberButtons bNb1"); // still dark: no hand
    EXPECT_TRUE(LinesOf(transcript.view(), {"cursor"}).empty());
    OpenControls();
    Mark from = Here();
    Run("hover fMain " + grid(0, 0) + "\nhover fMain " + grid(4, 4) + "\nhover fMain bPlay");
    Choose(99);
    Run("hover fMain " + grid(1, 1));
    Choose(5);
    Run("hover fMain " + grid(2, 2) + "\nhover fCommandButtons bLoad\nhover fMain " + grid(3, 3));
    ClickCell(3, 3); // the drop window comes up under the pointer with the cross
    Settle();
    Run("hover fMain bPlay"); // PLAY keeps the arrow
    EXPECT_EQ(
        LinesOf(transcript.view().substr(from.at), {"cursor"}),
        (std::vector<std::string>{"cursor fMain NoDrop", "cursor fMain Arrow", "cursor fNumberButtons PointingHand",
                                  "cursor fMain Drag", "cursor fNumberButtons PointingHand", "cursor fMain Cross",
                                  "cursor fCommandButtons PointingHand", "cursor fMain Cross", "cursor fMain Arrow"}));
}
