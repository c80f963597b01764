// SPDX-License-Identifier: GPL-3.0-or-later
// The console reasons aloud: the hint in three presses, the verdict, and
// puzzles made to order, each through the keys as a person presses them.
#include <string>
#include <vector>

#include "main_window_kit.h"
#include "solver/fast_solver.h"
#include "solver/logic_solver.h"
#include "stage_kit.h"

namespace {

GridDigits DigitsOf(const std::string& cells)
{
    GridDigits digits{};
    for (std::size_t i = 0; i < 81; ++i) digits[i] = static_cast<std::uint8_t>(cells[i] - '0');
    return digits;
}

} // namespace

class Reasoning : public MainWindow {
protected:
    void Steps(const std::vector<std::string>& lines)
    {
        for (const std::string& line : lines) {
            Run(line);
            Settle();
        }
    }
    void Press(const std::string& key)
    {
        Run("key " + key);
        Settle();
    }
    std::vector<std::string> Said(const std::function<void()>& action)
    {
        const std::size_t from = ConsoleLines().size();
        action();
        return ConsoleLinesSince(from);
    }
};

// H names the technique, then the cell, the digit and why, then drops the
// digit as a click would; a change of the grid starts the hint over.
TEST_F(Reasoning, AHintInThreePresses)
{
    OpenControls();
    LoadFile(WriteFile("puzzle.txt", FileText(Puzzle)));
    const LogicSolve expected = NextPlacement(DigitsOf(Joined(Puzzle)));
    ASSERT_EQ(expected.verdict, Verdict::Unique);
    const LogicStep& placing = expected.steps.back();
    ASSERT_EQ(placing.placements.size(), 1u);
    const int cell = placing.placements[0].cell, digit = placing.placements[0].digit;

    EXPECT_EQ(Said([&] { Press("h"); }),
              std::vector<std::string>{std::string("Hint: ") + InfoOf(placing.technique).name});
    EXPECT_EQ(Said([&] { Press("h"); }), std::vector<std::string>{placing.text});
    const Mark drop = Here();
    EXPECT_EQ(Said([&] { Press("h"); }),
              std::vector<std::string>{"Dropping N\u00b0" + std::to_string(digit) + "... Success"});
    EXPECT_EQ(CountSounds("EXPLOSION", drop), 1);
    EXPECT_EQ(fMain->Grid.Cells(cell % 9, cell / 9), std::to_string(digit));
    EXPECT_EQ(ModelCells(), GridTexts());
    EXPECT_EQ(PictureAgainstModel(), 0);
    EXPECT_EQ(QPoint(fMain->Grid.Col, fMain->Grid.Row), QPoint(cell % 9, cell / 9));

    // The next hint, interrupted by a digit of the solution dropped on
    // another empty cell: it starts over.
    const std::vector<std::string> first = Said([&] { Press("h"); });
    ASSERT_EQ(first.size(), 1u);
    ASSERT_EQ(first[0].rfind("Hint: ", 0), 0u);
    const std::string texts = GridTexts();
    int other = 0;
    while (texts[other] != '0' || other == cell) ++other;
    const char solved = Joined(Solution)[other];
    Steps({std::string("click fNumberButtons bNb") + solved,
           "click fMain cell " + std::to_string(other % 9) + " " + std::to_string(other / 9)});
    ASSERT_EQ(fMain->Grid.Cells(other % 9, other / 9), std::string(1, solved));
    const std::vector<std::string> again = Said([&] { Press("h"); });
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].rfind("Hint: ", 0), 0u) << again[0];

    // The search's own figures are not touched.
    EXPECT_EQ(fMain->Sudoku().SetCount, 0);
}

TEST_F(Reasoning, NoHintWithoutOneSolution)
{
    struct Case {
        const char* how;
        std::vector<std::string> before;
        std::string said;
    };
    const std::string unsolvable = WriteFile("unsolvable.txt", FileText(Unsolvable));
    const std::string puzzle = WriteFile("puzzle.txt", FileText(Puzzle));
    const Case cases[] = {
        {"an empty grid", {}, "No hint: the grid has more than one solution"},
        {"no solution",
         {"open-file " + unsolvable, "click fCommandButtons bLoad"},
         "No hint: the grid has no solution"},
        {"a full grid",
         {"open-file " + puzzle, "click fCommandButtons bLoad", "key Return"},
         "No hint: the grid is full"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        Restart();
        OpenControls();
        Steps(c.before);
        EXPECT_EQ(Said([&] { Press("h"); }), std::vector<std::string>{c.said});
    }
}

// V: how many solutions, and for a grid with one its level.
TEST_F(Reasoning, TheVerdictCountsTheSolutionsAndRatesASoundGrid)
{
    struct Case {
        const char* how;
        const Rows* rows;
        std::vector<std::string> said;
    };
    const Rating rating = Rate(DigitsOf(Joined(Puzzle)));
    const std::string level = std::string("Level : ") + LevelName(rating.level) + " (" + std::to_string(rating.score) +
                              "), hardest: " + InfoOf(rating.hardest).name;
    const Case cases[] = {
        {"one solution", &Puzzle, {"Solutions : 1", level}},
        {"none", &Unsolvable, {"Solutions : 0"}},
        {"many", &EmptyRows, {"Solutions : 2 or more"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        Restart();
        OpenControls();
        LoadFile(WriteFile("grid.txt", FileText(*c.rows)));
        EXPECT_EQ(Said([&] { Press("v"); }), c.said);
        EXPECT_EQ(fMain->Sudoku().SetCount, 0);
    }
}

// Ctrl+G makes a puzzle of the level last asked for (Medium at first),
// Ctrl+1 to Ctrl+5 one of a level; each is drawn as Open draws a file, named
// by its level, and taken back by Ctrl+Z.
TEST_F(Reasoning, PuzzlesMadeToOrder)
{
    OpenControls();
    Steps({"key 5"});
    const std::string before = GridTexts();
    struct Case {
        const char* key;
        LogicLevel level;
    };
    for (const Case& c : {Case{"ctrl+g", LogicLevel::Medium}, Case{"ctrl+1", LogicLevel::Easy},
                          Case{"ctrl+g", LogicLevel::Easy}, Case{"ctrl+3", LogicLevel::Hard}}) {
        SCOPED_TRACE(c.key);
        const std::vector<std::string> said = Said([&] { Press(c.key); });
        ASSERT_EQ(said.size(), 3u);
        EXPECT_EQ(said[0], std::string("Making a puzzle: ") + LevelName(c.level));
        EXPECT_EQ(said[1], "New grid");
        const GridDigits grid = DigitsOf(GridTexts());
        EXPECT_EQ(SolveFast(grid, 2).verdict, Verdict::Unique);
        const Rating rating = Rate(grid);
        EXPECT_EQ(rating.level, c.level);
        EXPECT_EQ(said[2].rfind(std::string("Level : ") + LevelName(c.level) + " (", 0), 0u) << said[2];
        EXPECT_EQ(ModelCells(), GridTexts());
        EXPECT_EQ(PictureAgainstModel(), 0);
    }
    for (int i = 0; i < 4; ++i) Steps({"key ctrl+z"});
    EXPECT_EQ(GridTexts(), before);
}

// Under the closed door the console does not reason.
TEST_F(Reasoning, TheKeysWaitForTheControls)
{
    Start();
    const std::size_t lines = ConsoleLines().size();
    for (const char* key : {"h", "v", "ctrl+g", "ctrl+3"}) Press(key);
    EXPECT_EQ(ConsoleLines().size(), lines);
    EXPECT_EQ(GridTexts(), std::string(81, '0'));
}
