// SPDX-License-Identifier: GPL-3.0-or-later
// The main window on the stage: the solve (Ignation) with its reveal, its
// refusals and its stops.
#include <QImage>
#include <algorithm>
#include <atomic>
#include <regex>
#include <string>
#include <system_error>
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

// -------------------------------------------------------- solve and reveal

TEST_F(MainWindow, IgnationOnTheEmptyGridRevealsEveryCellInWhite)
{
    OpenControls();
    Choose(5); // chosen, never dropped
    const std::size_t lines_before = ConsoleLines().size();
    const Mark go = Here();
    Click(Ignation);
    EXPECT_FALSE(fMain->Grid.Enabled);
    EXPECT_TRUE(PaletteIs(false));
    EXPECT_TRUE(CommandsAre(false));
    EXPECT_EQ(fMain->SelectedNumber, 0);

    // A shuffled order of all 81 cells, with the last cell last.
    std::vector<QPoint> order = fMain->Resolved;
    ASSERT_EQ(order.size(), 81u);
    EXPECT_EQ(order.back(), QPoint(8, 8));
    std::vector<QPoint> row_major;
    for (int row = 0; row < 9; ++row) {
        for (int col = 0; col < 9; ++col) row_major.emplace_back(col, row);
    }
    EXPECT_NE(order, row_major);
    auto by_place = [](QPoint a, QPoint b) { return std::pair(a.y(), a.x()) < std::pair(b.y(), b.x()); };
    std::sort(order.begin(), order.end(), by_place);
    EXPECT_EQ(order, row_major);
    const std::string solved = GridTexts(); // all texts at once
    EXPECT_EQ(solved, ModelCells());
    EXPECT_EQ(solved.find('0'), std::string::npos);

    // Each step shows its cell in white, and the cell at 8, 8 comes last.
    ExpectedMain expected;
    ASSERT_TRUE(RunUntil([this] { return Events(fMain, TfMain::idReveal, rpStep).size() == 80; }, 20000, 20));
    for (int s = 0; s < 80; ++s) {
        const QPoint p = fMain->Resolved[s];
        expected.Digit(p.x(), p.y(), solved[p.y() * 9 + p.x()] - '0', true);
    }
    EXPECT_EQ(Differences(MainSurface(), expected.Surface(), GridBounds), 0);
    ASSERT_TRUE(RunUntil([this] { return Events(fMain, TfMain::idReveal, rpStep).size() == 81; }, 1000, 1));
    expected.Digit(8, 8, solved[80] - '0', true);
    EXPECT_EQ(Differences(MainSurface(), expected.Surface(), GridBounds), 0);
    Settle();
    EXPECT_EQ(ScreenDifferences(expected.Surface(), GridBounds), 0);

    // Spread over the PROCESSING sound, about eleven seconds.
    const int length = SoundLength("PROCESSING");
    EXPECT_NEAR(length, 11000, 1500);
    const auto steps = Events(fMain, TfMain::idReveal, rpStep, go);
    ASSERT_EQ(steps.size(), 81u);
    EXPECT_NEAR(steps.back().t - steps.front().t, 80.0 * (length / 81), 2);
    EXPECT_EQ(SoundTime("PROCESSING", go), go.t);
    for (const char* name : {"PROCESSING", "JUST_ONE_MOMENT", "INFO_COMPLETED"}) {
        EXPECT_EQ(CountSounds(name, go), 1) << name;
    }
    EXPECT_GE(SoundTime("INFO_COMPLETED", go), steps.back().t);

    const auto lines = ConsoleLinesSince(lines_before);
    ASSERT_EQ(lines.size(), 4u) << testing::PrintToString(lines);
    EXPECT_EQ(lines[0], "Starting resolution");
    EXPECT_EQ(lines[1], "SetValues count : 391");
    EXPECT_TRUE(std::regex_match(lines[2], std::regex("Processing time : [0-9.]+ (s|ms|\u00b5s|ns)"))) << lines[2];
    EXPECT_EQ(lines[3], "Information completed");
    EXPECT_EQ(ConsoleText().rfind("Starting resolution", 0), 0u); // wiped first

    // Commands and grid back, the palette still dark: a click places nothing.
    EXPECT_TRUE(CommandsAre(true));
    EXPECT_TRUE(PaletteIs(false));
    EXPECT_TRUE(fMain->Grid.Enabled);
    const Mark after = Here();
    ClickCell(0, 0);
    Settle();
    EXPECT_TRUE(Sounds(after).empty());
}

TEST_F(MainWindow, IgnationOnAFullGridCompletesAtOnce)
{
    OpenControls();
    LoadFile(WriteFile("full.txt", FileText(Solution)));
    const std::size_t lines_before = ConsoleLines().size();
    const Mark go = Here();
    Click(Ignation);
    Settle();
    EXPECT_TRUE(fMain->Resolved.empty());
    EXPECT_TRUE(Events(fMain, TfMain::idReveal, rpStep, go).empty());
    EXPECT_EQ(Events(fMain, TfMain::idReveal, rpEnd, go).size(), 1u);
    EXPECT_EQ(SoundNames(go), (std::vector<std::string>{"BEEP", "INFO_COMPLETED"}));
    const auto lines = ConsoleLinesSince(lines_before);
    ASSERT_GE(lines.size(), 3u) << testing::PrintToString(lines);
    EXPECT_EQ(lines[0], "Starting resolution");
    EXPECT_EQ(lines[1], "SetValues count : 0");
    EXPECT_EQ(lines.back(), "Information completed");
    EXPECT_TRUE(CommandsAre(true));
    EXPECT_EQ(GridTexts(), Joined(Solution));
}

TEST_F(MainWindow, IgnationOnAnUnsolvableGridRefusesAndGivesTheControlsBack)
{
    OpenControls();
    LoadFile(WriteFile("stuck.txt", FileText(Unsolvable)));
    const QImage picture = MainSurface().copy();
    const std::size_t lines_before = ConsoleLines().size();
    const Mark go = Here();
    Click(Ignation);
    Settle();
    EXPECT_EQ(Events(fMain, TfMain::idUnsolvable, rpStep, go).size(), 1u);
    EXPECT_TRUE(Events(fMain, TfMain::idReveal, AnyPhase, go).empty());
    EXPECT_EQ(SoundNames(go), (std::vector<std::string>{"BEEP", "I_CANNOT_DO_THAT"}));
    EXPECT_EQ(ConsoleLinesSince(lines_before),
              (std::vector<std::string>{"Starting resolution", "I'm afraid Dave that this grid cannot be resolved"}));
    EXPECT_EQ(ConsoleText(), "I'm afraid Dave that this grid cannot be resolved\n\u00a4");
    EXPECT_TRUE(PaletteIs(true));
    EXPECT_TRUE(CommandsAre(true));
    EXPECT_TRUE(fMain->Grid.Enabled);
    EXPECT_EQ(GridTexts(), Joined(Unsolvable));
    EXPECT_EQ(ModelCells(), Joined(Unsolvable));
    EXPECT_EQ(Differences(MainSurface(), picture, QRect(0, 0, 700, 505)), 0);
}

// The program ends in the middle of a search (the eye's double click, a
// close): the search stops at its first look at the stop, nothing more of
// the solve happens, and the puzzle is left as it was given.
TEST_F(MainWindow, IgnationLeftByTheEndOfTheProgramStopsTheSearchAndRevealsNothing)
{
    OpenControls();
    LoadFile(WriteFile("endless.txt", FileText(Endless)));
    session.Clock().off_thread = [&](const auto& work) {
        const std::atomic<bool> stop{true};
        work(stop);
        session.Desktop().Quit();
        return false;
    };
    const Mark go = Here();
    Click(Ignation);
    EXPECT_TRUE(session.Ended());
    // Whatever the clock would still bring.
    session.Clock().RunUntilQuiet(60000);
    EXPECT_EQ(fMain->Sudoku().SetCount, 65536);
    EXPECT_TRUE(Events(fMain, TfMain::idReveal, AnyPhase, go).empty());
    EXPECT_TRUE(Events(fMain, TfMain::idUnsolvable, AnyPhase, go).empty());
    EXPECT_EQ(SoundNames(go), (std::vector<std::string>{"BEEP"}));
    EXPECT_EQ(ConsoleText(), "Starting resolution\n\u00a4");
    EXPECT_EQ(GridTexts(), Joined(Endless));
    EXPECT_EQ(ModelCells(), Joined(Endless));
}

// Escape during a long search stops it: one console line with the
// placements so far, the puzzle as it was, the controls as after a grid that
// cannot be solved, and the grid takes drops again.
TEST_F(MainWindow, EscapeStopsTheSearchAndGivesTheGridBack)
{
    OpenControls();
    LoadFile(WriteFile("endless.txt", FileText(Endless)));
    const std::size_t lines = ConsoleLines().size();
    Run("escape-search");
    Click(Ignation);
    Settle();
    EXPECT_EQ(ConsoleLinesSince(lines),
              (std::vector<std::string>{"Starting resolution", "Search stopped after 65536 placements"}));
    EXPECT_EQ(GridTexts(), Joined(Endless));
    EXPECT_EQ(ModelCells(), Joined(Endless));
    EXPECT_TRUE(fMain->Grid.Enabled);
    EXPECT_TRUE(PaletteIs(true));
    EXPECT_TRUE(CommandsAre(true));
    Drop(5, 0, 0);
    EXPECT_EQ(fMain->Grid.Cells(0, 0), "5");
}

// A search that cannot run (no thread for it) or fails: the error report
// says why, and the console is usable again, a later search included.
TEST_F(MainWindow, ASearchThatCannotRunIsReportedAndLeavesTheConsoleUsable)
{
    OpenControls();
    LoadFile(WriteFile("puzzle.txt", FileText(Puzzle)));
    session.Clock().off_thread = [](const auto&) -> bool {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    };
    Click(Ignation);
    Settle();
    session.Clock().off_thread = {};
    EXPECT_TRUE(Contains("] report: "));
    EXPECT_TRUE(fMain->Grid.Enabled);
    EXPECT_TRUE(PaletteIs(true));
    EXPECT_TRUE(CommandsAre(true));
    EXPECT_EQ(GridTexts(), Joined(Puzzle));
    ClearTranscript(); // the report was asked for
    Click(Ignation);
    Settle();
    EXPECT_EQ(GridTexts(), Joined(Solution));
}
