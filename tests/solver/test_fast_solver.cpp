// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "grid_fixtures.h"
#include "solver/fast_solver.h"
#include "solver/grid_text.h"
#include "solver/sudoku.h"

namespace {

// A complete valid grid, 81 digits row by row. RandomSolution derives its grids from it, so a
// broken row, column or box here would pass into every puzzle of MixedPuzzles.
const std::string EmptySolution = "123456789456789123789123456214365897365897214897214365531642978642978531978531642";

// Needs at least 81 characters and reads only the first 81, so text after the grid on a collection
// line does no harm. Whatever is not '1' to '9' becomes 0, which means that a value above 9 cannot
// be made this way.
GridDigits Digits(const std::string& cells)
{
    GridDigits digits{};
    for (std::size_t i = 0; i < 81; ++i) {
        digits[i] = cells[i] >= '1' && cells[i] <= '9' ? static_cast<std::uint8_t>(cells[i] - '0') : 0;
    }
    return digits;
}

// Gives one character per cell, with 0 for an empty one. A value above 9 comes out as some other
// character, 10 as ':' for example, which still shows in a failure message.
std::string Text(const GridDigits& digits)
{
    std::string text;
    for (const auto d : digits) text += static_cast<char>('0' + d);
    return text;
}

// Every row, column and box holds each digit once, and the givens stay.
bool KeepsGivensAndRules(const GridDigits& givens, const GridDigits& solution)
{
    // The range check comes first because the digits serve as shift counts below.
    for (int i = 0; i < 81; ++i) {
        const auto at = static_cast<std::size_t>(i);
        if (solution[at] < 1 || solution[at] > 9 || (givens[at] != 0 && givens[at] != solution[at])) return false;
    }
    for (int house = 0; house < 27; ++house) {
        unsigned seen = 0;
        for (int k = 0; k < 9; ++k) {
            // Houses 0 to 8 are rows, 9 to 17 columns, 18 to 26 boxes. House 22 is box 4, whose
            // corner is row 3, column 3; its k = 5 lies one row down and two columns right, at (3
            // + 1) * 9 + 3 + 2 = 41.
            const int i = house < 9    ? house * 9 + k
                          : house < 18 ? k * 9 + house - 9
                                       : ((house - 18) / 3 * 3 + k / 3) * 9 + (house - 18) % 3 * 3 + k % 3;
            seen |= 1u << solution[static_cast<std::size_t>(i)];
        }
        // Bits 1 to 9 all set. Nine cells can set nine bits only if no digit repeats, so this one
        // comparison covers both missing and repeated digits.
        if (seen != 0x3FE) return false;
    }
    return true;
}

// A solution grid drawn from the one above by the changes that keep a grid
// valid: digits relabelled, rows within bands, bands, columns within stacks
// and stacks reordered, and a transposition.
GridDigits RandomSolution(std::mt19937& random)
{
    std::array<int, 9> label{}, rows{}, columns{};
    for (int i = 0; i < 9; ++i) label[static_cast<std::size_t>(i)] = i + 1;
    std::shuffle(label.begin(), label.end(), random);
    // Fills lines with an order of the nine rows or columns that keeps each group of three
    // together, so that boxes stay boxes. With blocks {2, 0, 1} and a first within of {1, 0, 2},
    // lines starts 7, 6, 8.
    const auto order = [&](std::array<int, 9>& lines) {
        std::array<int, 3> blocks = {0, 1, 2};
        std::shuffle(blocks.begin(), blocks.end(), random);
        for (int b = 0; b < 3; ++b) {
            std::array<int, 3> within = {0, 1, 2};
            std::shuffle(within.begin(), within.end(), random);
            for (int k = 0; k < 3; ++k) lines[static_cast<std::size_t>(b * 3 + k)] = blocks[b] * 3 + within[k];
        }
    };
    order(rows);
    order(columns);
    const bool transpose = random() % 2 == 0;
    GridDigits grid{};
    for (int r = 0; r < 9; ++r) {
        for (int c = 0; c < 9; ++c) {
            // Cell (r, c) takes its digit from the reordered row and column; the transposition
            // only changes where it is written. The label then renames digits consistently: with
            // label[2] = 7, every 3 becomes a 7.
            const int from = rows[static_cast<std::size_t>(r)] * 9 + columns[static_cast<std::size_t>(c)];
            const int to = transpose ? c * 9 + r : r * 9 + c;
            grid[static_cast<std::size_t>(to)] =
                static_cast<std::uint8_t>(label[static_cast<std::size_t>(EmptySolution[from] - '1')]);
        }
    }
    return grid;
}

// Puzzles of every kind the engine must tell apart, the same every run.
std::vector<GridDigits> MixedPuzzles(int count)
{
    // The fixed seed repeats the sequence, so adding, dropping or moving a draw changes the
    // puzzles that follow. The standard does not fix how std::shuffle uses its generator, so
    // another standard library may give other puzzles.
    std::mt19937 random(20270101);
    std::vector<GridDigits> puzzles;
    for (int n = 0; n < count; ++n) {
        GridDigits grid = RandomSolution(random);
        // In each ten, 0 to 5 are only thinned out, 6 and 7 get a changed digit, and 8 a repeated
        // one. Kind 9 gets a value out of range every second time and is otherwise only thinned
        // out.
        const int kind = n % 10;
        // Mostly one or several solutions; fewer givens are left where the
        // own search could take long to find that there is none.
        const int emptied = kind < 6 ? 30 + static_cast<int>(random() % 28) : 25 + static_cast<int>(random() % 20);
        // The same cell can be drawn more than once, so emptied is an upper bound: 40 draws clear
        // about 32 cells on average.
        for (int k = 0; k < emptied; ++k) grid[random() % 81] = 0;
        const std::size_t cell = random() % 81;
        if (kind == 6 || kind == 7) {
            // A given changed to another digit its row, column and box lack,
            // where there is one: most such puzzles have no solution.
            GridDigits changed = grid;
            // Takes the lowest digit that differs from the present one and that the model accepts
            // along with the rest of the grid. Each try needs a fresh model, since Place fills it
            // as it goes. If no digit fits, the last restore leaves the grid as it was. The cell
            // may also be an empty one, which is then filled.
            for (std::uint8_t d = 1; d <= 9; ++d) {
                changed[cell] = d;
                TSudoku model;
                if (d != grid[cell] && Place(model, Text(changed))) break;
                changed[cell] = grid[cell];
            }
            grid = changed;
        } else if (kind == 8) {
            // A digit that repeats one of its row, column or box.
            const std::size_t other = random() % 3 == 0 ? cell / 9 * 9 + (cell % 9 + 1) % 9 : (cell + 27) % 81;
            // Both cells are written, so they clash even if they had been emptied. The other is
            // the next cell of the row, wrapping at its end (80 goes to 72), or the one three rows
            // down in the same column (80 goes to 26).
            grid[cell] = grid[other] = static_cast<std::uint8_t>(1 + random() % 9);
        } else if (kind == 9 && n % 20 == 9) {
            // Gives 10 to 255, the whole rest of the range of a std::uint8_t.
            grid[cell] = static_cast<std::uint8_t>(10 + random() % 246); // not a digit at all
        }
        puzzles.push_back(grid);
    }
    return puzzles;
}

// Skips '#' lines and those too short for a grid. A file that cannot be opened gives an empty
// list, not an error.
std::vector<GridDigits> ReadCollection(const std::string& name)
{
    std::ifstream in(std::string(VANTREL_BENCH_PUZZLES) + "/" + name);
    std::vector<GridDigits> puzzles;
    for (std::string line; std::getline(in, line);) {
        if (line.size() >= 81 && line[0] != '#') puzzles.push_back(Digits(line));
    }
    return puzzles;
}

// Guesses are compared too, so two runs must have searched alike and not merely ended at the same
// answer.
bool SameResult(const FastResult& a, const FastResult& b)
{
    return a.verdict == b.verdict && a.count == b.count && a.solution == b.solution && a.guesses == b.guesses;
}

} // namespace

TEST(FastSolver, GivesTheVerdictOfEachKindOfGrid)
{
    const std::string unique = "53..7....6..195....98....6.8...6...34..8.3..17...2...6.6....28....419..5....8..79";
    const std::string unique_solution =
        "534678912672195348198342567859761423426853791713924856961537284287419635345286179";
    // Two solutions: the 1 and the 2 of row 1 in columns 1 and 2 can trade
    // places with the 2 and the 1 of row 4 (boxes 1 and 4).
    std::string two = EmptySolution;
    for (const int i : {0, 1, 27, 28}) two[static_cast<std::size_t>(i)] = '.';
    struct Case {
        std::string name;
        GridDigits givens;
        int limit;
        Verdict verdict;
        int count;
        std::string solution; // empty: any that keeps the givens and the rules
    };
    // Set by index, because Digits turns everything but '1' to '9' into an empty cell.
    GridDigits ten{};
    ten[40] = 10;
    GridDigits high{};
    high[80] = 255;
    // With limit 1 the search ends at the first solution and cannot tell whether there is another,
    // hence Solved and not Unique; limit 0 is expected to act the same. The box repeat uses cells
    // 0 and 10, which share neither row nor column, so only the box check can catch it.
    const std::vector<Case> cases = {
        {"unique", Digits(unique), 2, Verdict::Unique, 1, unique_solution},
        {"unique, limit 1", Digits(unique), 1, Verdict::Solved, 1, unique_solution},
        {"unique, limit 0", Digits(unique), 0, Verdict::Solved, 1, unique_solution},
        {"solved already", Digits(EmptySolution), 2, Verdict::Unique, 1, EmptySolution},
        {"two", Digits(two), 2, Verdict::Multiple, 2, ""},
        {"two, limit 10", Digits(two), 10, Verdict::Multiple, 2, ""},
        {"empty", GridDigits{}, 2, Verdict::Multiple, 2, ""},
        {"empty, limit 1000", GridDigits{}, 1000, Verdict::Multiple, 1000, ""},
        {"stuck: row 1 leaves 9 nowhere", Digits("012345670800000000000000000900000000" + std::string(45, '0')), 2,
         Verdict::NoSolution, 0, ""},
        {"a box with a digit nowhere, found only deep in a search by cells",
         Digits("000005080000601043000000000010500000000106000300000005530000061000000004000000000"), 2,
         Verdict::NoSolution, 0, ""},
        {"row repeat", Digits("11" + std::string(79, '0')), 2, Verdict::Invalid, 0, ""},
        {"column repeat", Digits("1" + std::string(8, '0') + "1" + std::string(71, '0')), 2, Verdict::Invalid, 0, ""},
        {"box repeat", Digits("1" + std::string(9, '0') + "1" + std::string(70, '0')), 2, Verdict::Invalid, 0, ""},
        {"a 10", ten, 2, Verdict::Invalid, 0, ""},
        {"a 255", high, 2, Verdict::Invalid, 0, ""},
    };
    for (const Case& c : cases) {
        for (const FastPath path : FastPaths) {
            if (!FastPathSupported(path)) continue;
            const FastResult result = SolveFastOn(path, c.givens, c.limit);
            EXPECT_EQ(result.verdict, c.verdict) << c.name;
            EXPECT_EQ(result.count, c.count) << c.name;
            // Without a solution the grid must come back all zero, with no half-filled search
            // state in it.
            if (c.count == 0) {
                EXPECT_EQ(result.solution, GridDigits{}) << c.name;
            } else if (!c.solution.empty()) {
                EXPECT_EQ(Text(result.solution), c.solution) << c.name;
            } else {
                EXPECT_TRUE(KeepsGivensAndRules(c.givens, result.solution)) << c.name << " " << Text(result.solution);
            }
        }
    }
}

TEST(FastSolver, AgreesWithTheOwnSearchOnThousandsOfPuzzles)
{
    int kinds[4] = {}; // invalid, none, one, several
    // Of the 20000, 3000 are invalid by construction: 2000 with a repeated digit and 1000 with a
    // value above 9. Kinds 6 and 7 are there to supply grids without a solution.
    for (const GridDigits& givens : MixedPuzzles(20000)) {
        TSudoku model;
        bool valid = true;
        for (int i = 0; i < 81; ++i) {
            const int d = givens[static_cast<std::size_t>(i)];
            if (d != 0 && !model.SetCell(i % 9, i / 9, d)) valid = false;
        }
        const FastResult fast = SolveFast(givens, 2);
        const std::string name = Text(givens);
        if (!valid) {
            ++kinds[0];
            EXPECT_EQ(fast.verdict, Verdict::Invalid) << name;
            continue;
        }
        model.Search({nullptr, 0, 2});
        // Index 0 is taken by the invalid grids, so 0, 1 and 2 solutions count at 1, 2 and 3.
        ++kinds[std::min(model.Solutions, 2) + 1];
        // An ASSERT, since the count is used as an index into the three verdicts below.
        ASSERT_EQ(fast.count, model.Solutions) << name;
        constexpr Verdict Verdicts[] = {Verdict::NoSolution, Verdict::Unique, Verdict::Multiple};
        EXPECT_EQ(fast.verdict, Verdicts[fast.count]) << name;
        if (fast.count == 1) {
            // A single solution must match exactly. With two, each solver may keep a different
            // one, so only the rules and the givens are checked.
            EXPECT_EQ(fast.solution, DigitsOf(model)) << name;
        } else if (fast.count == 2) {
            EXPECT_TRUE(KeepsGivensAndRules(givens, fast.solution)) << name;
        }
    }
    // The mix holds enough of each kind to mean something.
    for (const int n : kinds) EXPECT_GT(n, 1000);
}

TEST(FastSolver, GivesTheSameAnswersOnEveryCompiledPath)
{
    ASSERT_TRUE(FastPathSupported(FastPath::Baseline));
    std::vector<GridDigits> puzzles = MixedPuzzles(2000);
    for (const char* name : {"minimal.txt", "hard.txt", "qqwing.txt"}) {
        const std::vector<GridDigits> collection = ReadCollection(name);
        // Catches a missing or cut-off file, which would otherwise just shrink the comparison.
        ASSERT_GE(collection.size(), 100u) << name;
        puzzles.insert(puzzles.end(), collection.begin(), collection.end());
    }
    int compared = 0;
    for (const FastPath path : FastPaths) {
        // The baseline is the reference, so comparing it with itself would prove nothing and would
        // hide that no other path ran.
        if (path == FastPath::Baseline || !FastPathSupported(path)) continue;
        ++compared;
        for (const GridDigits& givens : puzzles) {
            for (const int limit : {1, 2, 3}) {
                EXPECT_TRUE(
                    SameResult(SolveFastOn(path, givens, limit), SolveFastOn(FastPath::Baseline, givens, limit)))
                    << Text(givens) << " path " << static_cast<int>(path) << " limit " << limit;
            }
        }
    }
    if (compared == 0) GTEST_SKIP() << "this processor has only the baseline path";
}

TEST(FastSolver, SolvesTheHardestCollectionsItWasMeasuredOn)
{
    for (const char* name : {"minimal.txt", "hard.txt", "qqwing.txt"}) {
        for (const GridDigits& givens : ReadCollection(name)) {
            const FastResult result = SolveFast(givens, 2);
            EXPECT_EQ(result.verdict, Verdict::Unique) << name << " " << Text(givens);
            EXPECT_TRUE(KeepsGivensAndRules(givens, result.solution)) << name << " " << Text(givens);
        }
    }
}

TEST(FastSolver, StopsWhenTheControlSaysSo)
{
    // Enough solutions asked for that the search runs past its first looks.
    const std::atomic<bool> stop{true};
    const FastControl stopped{&stop, 0};
    // The flag is set before the start, yet the search is expected to find some solutions before
    // it obeys, and to hand back their count and a valid grid with the Stopped verdict.
    const FastResult result = SolveFast(GridDigits{}, 1 << 30, &stopped);
    EXPECT_EQ(result.verdict, Verdict::Stopped);
    EXPECT_GT(result.count, 0);
    EXPECT_LT(result.count, 1 << 30);
    EXPECT_TRUE(KeepsGivensAndRules(GridDigits{}, result.solution));

    const std::atomic<bool> go{false};
    const FastControl patient{&go, 1000};
    // A control whose flag stays false must not cut the search short of its limit.
    EXPECT_EQ(SolveFast(GridDigits{}, 2000, &patient).count, 2000);
}

TEST(FastSolver, SolvesOnManyThreadsAtOnce)
{
    const std::vector<GridDigits> puzzles = MixedPuzzles(400);
    std::vector<FastResult> alone;
    // The reference results are made before any thread starts. After that the threads only read
    // puzzles and alone, and the atomic counter is all they write in common.
    for (const GridDigits& givens : puzzles) alone.push_back(SolveFast(givens, 2));
    std::atomic<int> differ{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int round = 0; round < 5; ++round) {
                for (std::size_t i = 0; i < puzzles.size(); ++i) {
                    if (!SameResult(SolveFast(puzzles[i], 2), alone[i])) ++differ;
                }
            }
        });
    }
    // The threads hold references to the locals of this test, so they must all end before the
    // count is read and the locals go.
    for (std::thread& thread : threads) thread.join();
    EXPECT_EQ(differ.load(), 0);
}
