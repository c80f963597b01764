// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <random>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "grid_fixtures.h"

namespace {

// The search as it reads: try each digit from t up, one by one, and test the
// cell's own candidates too; counting on past a solution, go on as if the
// last cell had no further digit. The tuned search must agree with it exactly.
struct Reference {
    bool solved;
    std::int64_t placements;
    std::string cells; // the first solution, or the grid as given
    int solutions;
};

Reference ReferenceSolve(TSudoku model, int wanted = 1)
{
    const std::string given = Cells(model);
    std::vector<TCell*> empty = {nullptr};
    for (TCell& cell : model.Cells) {
        if (cell.Value == 0) {
            empty.push_back(&cell);
        }
    }
    const int n = static_cast<int>(empty.size()) - 1;
    int i = 1, t = 1, found = 0;
    std::int64_t placements = 0;
    std::string first;
    while (true) {
        if (i > n) {
            if (++found == 1) first = Cells(model);
            if (found >= wanted || n == 0) break;
        } else {
            TCell& cell = *empty[i];
            int d = t;
            while (d <= 9 && (model.RowFree[cell.Row] & cell.Candidates & model.ColFree[cell.Col] &
                              model.BoxFree[cell.Box] & DigitMask[d]) == 0) {
                ++d;
            }
            if (d <= 9) {
                ++placements;
                cell.Value = static_cast<std::uint8_t>(d);
                model.RowFree[cell.Row] &= ~DigitMask[d];
                model.ColFree[cell.Col] &= ~DigitMask[d];
                model.BoxFree[cell.Box] &= ~DigitMask[d];
                ++i;
                t = 1;
                continue;
            }
            if (i == 1) break;
        }
        --i;
        TCell& back = *empty[i];
        const int v = back.Value;
        t = v + 1;
        back.Value = 0;
        model.RowFree[back.Row] |= DigitMask[v];
        model.ColFree[back.Col] |= DigitMask[v];
        model.BoxFree[back.Box] |= DigitMask[v];
    }
    return {found > 0, placements, found > 0 ? first : given, found};
}

// Solves and counts on a copy of the model each, and checks both against
// the reference; gives the reference's count.
Reference ExpectAsTheReference(const TSudoku& model)
{
    const std::string before = Cells(model);
    const Reference want = ReferenceSolve(model);
    const Reference counted = ReferenceSolve(model, 2);
    TSudoku solving = model;
    TSudoku counting = model;
    EXPECT_EQ(solving.Solve(), want.solved) << before;
    EXPECT_EQ(solving.SetCount, want.placements) << before;
    EXPECT_EQ(Cells(solving), want.solved ? want.cells : before) << before;
    // Counting on to a second solution: the same first one, the whole work.
    const SearchEnd end = counting.Search({.solutions = 2});
    EXPECT_EQ(end, counted.solved ? SearchEnd::Solved : SearchEnd::NoSolution) << before;
    EXPECT_EQ(counting.Solutions, counted.solutions) << before;
    EXPECT_EQ(counting.SetCount, counted.placements) << before;
    EXPECT_EQ(Snapshot(counting), Snapshot(solving)) << before;
    return counted;
}

// Checks each grid against the reference; how many have `solutions`
// solutions (0, 1 or 2 for several).
template <std::size_t N> int CountAsTheReference(const char* const (&puzzles)[N], int solutions)
{
    int found = 0;
    for (const char* puzzle : puzzles) {
        TSudoku model;
        if (!Place(model, puzzle)) {
            ADD_FAILURE() << "cannot place " << puzzle;
            continue;
        }
        found += ExpectAsTheReference(model).solutions == solutions ? 1 : 0;
    }
    return found;
}

// A grid without a completion: the solve fails after `placements`
// placements and leaves the model as it was.
void ExpectUnsolvedAsItWas(const std::string& givens, std::int64_t placements, const std::string& what)
{
    TSudoku model;
    ASSERT_TRUE(Place(model, givens)) << what;
    const std::string before = Snapshot(model);
    EXPECT_FALSE(model.Solve()) << what;
    EXPECT_EQ(model.SetCount, placements) << what;
    EXPECT_EQ(Snapshot(model), before) << what;
}

int ThreadNice()
{
    return getpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)));
}

} // namespace

TEST(Solve, EmptyGridGivesTheFirstCompletionIn391Placements)
{
    TSudoku model;
    EXPECT_TRUE(model.Solve());
    EXPECT_EQ(model.SetCount, 391);
    EXPECT_EQ(Cells(model), "123456789"
                            "456789123"
                            "789123456"
                            "214365897"
                            "365897214"
                            "897214365"
                            "531642978"
                            "642978531"
                            "978531642");
    EXPECT_GT(model.ElapsedTime, 0);
    EXPECT_LT(model.ElapsedTime, 1);

    // A solved model has nothing left to search.

    EXPECT_TRUE(model.Solve());
    EXPECT_EQ(model.SetCount, 0);

    model.Reset();
    EXPECT_EQ(Snapshot(model), Snapshot(TSudoku{})) << "Reset after a solve empties everything";
}

TEST(Solve, UnsolvableGridsAreLeftAsTheyWere)
{
    struct Case {
        std::string givens;
        int placements;
        const char* what;
    };
    for (const auto& [givens, placements, what] :
         std::vector<Case>{{"01234567."
                            "8........"
                            "........."
                            "9........" +
                                std::string(45, '.'),
                            0, "first empty cell has no digit"},
                           {"1234567.."
                            "........."
                            "........."
                            ".......8."
                            "........."
                            "........."
                            "........8" +
                                std::string(18, '.'),
                            1, "a 9 tried in column 7, nothing left for column 8"}}) {
        ExpectUnsolvedAsItWas(givens, placements, what);
    }
}

TEST(Solve, FullGridIsSolvedAtOnceWithoutChange)
{
    TSudoku model;
    ASSERT_TRUE(model.Solve());
    TSudoku full;
    ASSERT_TRUE(Place(full, Cells(model)));
    const std::string before = Snapshot(full);
    EXPECT_TRUE(full.Solve());
    EXPECT_EQ(full.SetCount, 0);
    EXPECT_EQ(Snapshot(full), before);
}

TEST(Solve, AgreesWithTheDigitByDigitSearch)
{
    // Random givens taken from a shuffled solution, from nearly full to
    // sparse, plus random conflicting ones that may have no completion.
    std::mt19937 random(20261216);
    TSudoku seed;
    ASSERT_TRUE(seed.Solve());
    const std::string solution = Cells(seed);
    int unsolvable = 0, unique = 0, several = 0;
    for (int round = 0; round < 60; ++round) {
        TSudoku model;
        std::vector<int> order(81);
        for (int i = 0; i < 81; ++i) order[i] = i;
        std::shuffle(order.begin(), order.end(), random);
        const int givens = 18 + round % 40;
        for (int k = 0; k < givens; ++k) {
            const int at = order[k];
            const int digit = round % 3 == 2 ? 1 + static_cast<int>(random() % 9) : solution[at] - '0';
            model.SetCell(at % 9, at / 9, digit);
        }
        const Reference counted = ExpectAsTheReference(model);
        unsolvable += counted.solutions == 0 ? 1 : 0;
        unique += counted.solutions == 1 ? 1 : 0;
        several += counted.solutions == 2 ? 1 : 0;
    }
    EXPECT_GT(unsolvable, 0) << "the table should hold unsolvable grids too";
    EXPECT_GT(unique, 0) << "and grids of one solution";
    EXPECT_GT(several, 0) << "and grids of several";
}

TEST(Solve, AgreesWithTheDigitByDigitSearchWhereItRemembersRows)
{
    // Searches long enough to remember rows: 24,000 to 1.6 million
    // placements, thousands of rows counted from memory each. Puzzles of
    // qqwing's, and three made unsolvable by changing one given.
    const char* const puzzles[] = {
        "..7.......9...1....6..8.......1.8.3.8...9.7...72.53..9..9.172.5.......6..56.3.8..",
        ".4...5.2.7...1...5......8.......2.87......3.2...4..5...842.9.5.52...7..9.1.......",
        ".....42..7................518.7...42..74..5.83..1..7..8.361.47..4.23.............",
        "....5.8...6........7..9.....9...4.7..347...68.....65.4...8...1.7..56.3...8.34...5",
        ".....9.......38.9..4.6......254..8...........8.91...6....86..39...9526.8.....3...",
        ".9.4...6.....6.......5..4......3.2.1..3.....9..9.58.3..6.2....84.....5..2.8.1..9.",
        "..5.......9...1....6..8.......1.8.3.8...9.7...72.53..9..9.172.5.......6..56.3.8..",
        ".....32..7................518.7...42..74..5.83..1..7..8.361.47..4.23.............",
        ".....5.......38.9..4.6......254..8...........8.91...6....86..39...9526.8.....3...",
    };
    EXPECT_EQ(CountAsTheReference(puzzles, 0), 3) << "unsolvable";
}

TEST(Solve, AgreesWithTheDigitByDigitSearchWhereRowsEndAtOnce)
{
    // Searches where a row's completion leaves the next row little or
    // nothing to place, 110,000 to 3.5 million placements: a first box with
    // a digit that can go nowhere (its last empty cell the first of its row,
    // or the second), the next row's first empty cell in another band,
    // behind a row of givens, and behind one in a grid of several solutions.
    const char* const puzzles[] = {
        ".97...4...65.......43......6...................4...............1.8...............",
        "..2.....6...8.......7......8..6........................8.........................",
        ".....5.....4....1....7....5...6327..45..1....9......42.68...3....5.............6.",
        ".4....2.............2.38..42698534715.8271........6.....4.......5..........6..3.5",
        "..........142..8..7........4..31.........8...8527941361..6.2.4.........2.6.......",
    };
    EXPECT_EQ(CountAsTheReference(puzzles, 2), 1) << "of several solutions";
}

TEST(Solve, BoxesWhereADigitCanGoNowhereKeepTheirCounts)
{
    // Grids whose first box has a digit that can go nowhere (a 3, a 5), the
    // slowest for a search row by row: it completes the rows above the box's
    // last empty cell again and again, and the row of that cell ends at once
    // (it is the row's first empty cell) or after one digit (its second).
    // The counts are those of the search before it worked row by row
    // (bench/baseline_search.cpp); the second grid is in solve_bench too.
    struct Case {
        const char* givens;
        std::int64_t placements;
    };
    const Case cases[] = {
        {"......3.....3.....27.........3...................................................", 10'502'196},
        {"......5......5......6...............5..................5.........................", 93'127'069},
    };
    for (const auto& [givens, placements] : cases) ExpectUnsolvedAsItWas(givens, placements, givens);
}

TEST(Solve, LeavesThePriorityAsItWas)
{
    const int before = ThreadNice();
    TSudoku solvable;
    EXPECT_TRUE(solvable.Solve());
    EXPECT_EQ(ThreadNice(), before);
    TSudoku unsolvable;
    ASSERT_TRUE(Place(unsolvable, "1234567.."
                                  "........."
                                  "........."
                                  ".......8."
                                  "........."
                                  "........."
                                  "........8" +
                                      std::string(18, '.')));
    EXPECT_FALSE(unsolvable.Solve());
    EXPECT_EQ(ThreadNice(), before);
}

TEST(Solve, MeasuresOnTheInstalledClockAndCountsItsWork)
{
    // A harness's clock that reads the work done so far, as the stage's does:
    // the duration is then this search's work, whatever the machine. It
    // counts from the work of the searches before, so that the figures stay
    // exact after the long ones of the other tests in this process.
    const SearchWork before = SearchWorkDone();
    SetPreciseTimeSource([before] {
        const SearchWork work = SearchWorkDone();
        return 1000.0L + (work.searches - before.searches) * 0.5L + (work.placements - before.placements) * 0.001L;
    });
    TSudoku model;
    EXPECT_TRUE(model.Solve());
    const SearchWork after = SearchWorkDone();
    SetPreciseTimeSource({});

    EXPECT_EQ(after.searches - before.searches, 1);
    EXPECT_EQ(after.placements - before.placements, 391);
    EXPECT_DOUBLE_EQ(static_cast<double>(model.ElapsedTime), 0.5 + 0.391);

    EXPECT_TRUE(model.Solve());
    EXPECT_LT(model.ElapsedTime, 0.5) << "the monotonic clock is back";
}

TEST(Solve, StopsOnRequestOrLimitAndLeavesThePuzzleAsGiven)
{
    // No solution, and millions of placements before the search knows it.
    const std::string hard = ".....5.8....6.1.43..........1.5........1.6...3.......553.....61........4.........";
    const std::atomic<bool> raised{true};
    struct Case {
        const char* what;
        SearchControl control;
        std::int64_t placements;
    };
    const Case cases[] = {
        {"a stop raised before the start", {&raised, 0}, 1 << 16},
        {"a time limit already reached", {nullptr, 1e-9L}, 1 << 16},
    };
    for (const Case& c : cases) {
        TSudoku model;
        ASSERT_TRUE(Place(model, hard));
        const std::string before = Snapshot(model);
        EXPECT_EQ(model.Search(c.control), SearchEnd::Stopped) << c.what;
        EXPECT_EQ(model.SetCount, c.placements) << c.what;
        EXPECT_EQ(Snapshot(model), before) << c.what;
    }

    // Limits reached at each of the first sixteen looks, on a clock that
    // moves a second a reading: placements counted from memory pass their
    // looks too (here at the tenth, thirteenth and fourteenth), and the count
    // stops at a multiple of 65,536 all the same: at the look that reached
    // the limit, as one made placement by placement would.
    for (int looks = 1; looks <= 16; ++looks) {
        long double seconds = 0;
        SetPreciseTimeSource([&seconds] { return seconds++; });
        TSudoku limited;
        ASSERT_TRUE(Place(limited, hard));
        const std::string before = Snapshot(limited);
        EXPECT_EQ(limited.Search({nullptr, static_cast<long double>(looks)}), SearchEnd::Stopped) << looks;
        SetPreciseTimeSource({});
        EXPECT_EQ(limited.SetCount % (1 << 16), 0) << looks << " looks: " << limited.SetCount;
        EXPECT_GE(limited.SetCount, std::int64_t{looks} << 16) << looks;
        EXPECT_EQ(limited.SetCount, std::int64_t{looks} << 16) << looks;
        EXPECT_EQ(Snapshot(limited), before) << looks;
    }

    // Here the placements below a row counted from memory pass two multiples
    // of 65,536 at once, the 24th and the 25th: each has its look.
    const std::string twice = "1..........3.....972..8..5........4...5................9.3...72.68.........5..3..";
    for (const int looks : {24, 25}) {
        long double seconds = 0;
        SetPreciseTimeSource([&seconds] { return seconds++; });
        TSudoku limited;
        ASSERT_TRUE(Place(limited, twice));
        EXPECT_EQ(limited.Search({nullptr, static_cast<long double>(looks)}), SearchEnd::Stopped) << looks;
        SetPreciseTimeSource({});
        EXPECT_EQ(limited.SetCount, std::int64_t{looks} << 16) << looks;
    }

    // A search done before the first look at the control is never stopped.
    TSudoku empty;
    EXPECT_EQ(empty.Search({&raised, 0}), SearchEnd::Solved);
    EXPECT_EQ(empty.SetCount, 391);
}
