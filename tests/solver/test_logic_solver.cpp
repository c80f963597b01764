// SPDX-License-Identifier: GPL-3.0-or-later
// The logic engine's solves: every step sound against the fast engine's
// solution over thousands of puzzles, the ratings, the verdicts, and the same
// results on every run and every thread.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "solver/fast_solver.h"
#include "solver/logic_generator.h"
#include "solver/logic_grid.h"
#include "solver/logic_solver.h"
#include "solver/puzzle_text.h"

namespace {

GridDigits Digits(const std::string& cells)
{
    GridDigits digits{};
    for (std::size_t i = 0; i < 81; ++i) {
        digits[i] = cells[i] >= '1' && cells[i] <= '9' ? static_cast<std::uint8_t>(cells[i] - '0') : 0;
    }
    return digits;
}

std::vector<GridDigits> Collection(const std::string& name)
{
    std::vector<GridDigits> puzzles;
    std::ifstream in(std::string(VANTREL_BENCH_PUZZLES) + "/" + name + ".txt");
    for (std::string line; std::getline(in, line);) {
        if (line.size() >= 81 && line[0] != '#') puzzles.push_back(Digits(line));
    }
    return puzzles;
}

// The fixtures of bench/puzzles: qqwing's of each difficulty, minimal ones,
// the hardest for the fast engine and for this one, and famous hard ones.
std::vector<GridDigits> Fixtures()
{
    std::vector<GridDigits> all;
    for (const char* name : {"qqwing", "qqwing-simple", "qqwing-easy", "qqwing-intermediate", "qqwing-expert",
                             "minimal", "fewest", "hard", "rated", "famous"}) {
        const std::vector<GridDigits> some = Collection(name);
        EXPECT_GE(some.size(), 5u) << name;
        all.insert(all.end(), some.begin(), some.end());
    }
    return all;
}

// Walks the solve on a candidate grid: each placement is the solution's
// digit in an open cell that had it, each elimination takes a candidate
// there was and never the solution's digit; at the end the grid is the
// solution. Returns the first fault, empty when there is none.
std::string Fault(const GridDigits& puzzle, const LogicSolve& solve)
{
    const FastResult fast = SolveFast(puzzle, 2);
    if (solve.verdict != Verdict::Unique || fast.verdict != Verdict::Unique) return "not unique";
    if (solve.solution != fast.solution) return "another solution";
    CandidateGrid grid(puzzle);
    for (std::size_t i = 0; i < solve.steps.size(); ++i) {
        const LogicStep& step = solve.steps[i];
        const std::string where = "step " + std::to_string(i + 1) + " (" + InfoOf(step.technique).name + "): ";
        if (step.placements.empty() && step.eliminations.empty()) return where + "does nothing";
        if (step.text.empty() || step.cells.empty()) return where + "no text or no pattern";
        for (const Candidate& c : step.eliminations) {
            if (!grid.Has(c.cell, c.digit)) return where + "takes a candidate not there: " + step.text;
            if (solve.solution[c.cell] == c.digit) return where + "takes the solution's digit: " + step.text;
        }
        for (const Candidate& c : step.placements) {
            if (grid.Value(c.cell) != 0 || !grid.Has(c.cell, c.digit)) return where + "places out of turn";
            if (solve.solution[c.cell] != c.digit) return where + "places a wrong digit: " + step.text;
        }
        for (const Candidate& c : step.eliminations) grid.Eliminate(c.cell, c.digit);
        for (const Candidate& c : step.placements) grid.Place(c.cell, c.digit);
    }
    if (grid.Digits() != solve.solution) return "the steps do not end on the solution";
    return {};
}

void ExpectSound(const std::vector<GridDigits>& puzzles, const char* kind)
{
    for (std::size_t i = 0; i < puzzles.size(); ++i) {
        const GridDigits& puzzle = puzzles[i];
        const LogicSolve solve = SolvePath(puzzle);
        const std::string fault = Fault(puzzle, solve);
        ASSERT_EQ(fault, "") << kind << " " << i << ": " << WritePuzzleLine(puzzle);
        // The rating is the path's, found without its texts.
        const Rating rating = Rate(puzzle);
        const Rating of_path = RatingOf(solve);
        ASSERT_EQ(rating.score, of_path.score) << WritePuzzleLine(puzzle);
        ASSERT_EQ(rating.hardest, of_path.hardest) << WritePuzzleLine(puzzle);
        ASSERT_EQ(rating.steps, static_cast<int>(solve.steps.size()));
        LogicLevel hardest = LogicLevel::Easy;
        for (const LogicStep& step : solve.steps) hardest = std::max(hardest, InfoOf(step.technique).level);
        ASSERT_EQ(rating.level, hardest);
    }
}

TEST(LogicSolve, EveryStepIsSoundOnTheFixtures)
{
    ExpectSound(Fixtures(), "fixture");
}

TEST(LogicSolve, EveryStepIsSoundOnMadePuzzles)
{
    std::vector<GridDigits> made;
    for (std::uint64_t i = 0; i < 2000; ++i) made.push_back(MakeMinimalPuzzle(SeedOf(29, i), i % 4 == 3));
    ExpectSound(made, "made");
}

TEST(LogicSolve, GivesOneVerdictAndNoStepsForWhatIsNoPuzzle)
{
    const std::string solution = "534678912672195348198342567859761423426853791713924856961537284287419635345286179";
    struct Case {
        const char* name;
        std::string cells;
        Verdict verdict;
    };
    const std::vector<Case> cases = {
        {"a digit repeated", "11" + std::string(79, '.'), Verdict::Invalid},
        // Row 1 needs a 9 where column 9 has one.
        {"no solution", "12345678.........9" + std::string(63, '.'), Verdict::NoSolution},
        {"several solutions", std::string(81, '.'), Verdict::Multiple},
        {"full", solution, Verdict::Unique},
    };
    for (const Case& c : cases) {
        const GridDigits grid = Digits(c.cells);
        for (const LogicSolve& solve : {SolvePath(grid), NextStep(grid), NextPlacement(grid)}) {
            EXPECT_EQ(solve.verdict, c.verdict) << c.name;
            EXPECT_TRUE(solve.steps.empty()) << c.name;
        }
        const Rating rating = Rate(grid);
        EXPECT_EQ(rating.verdict, c.verdict) << c.name;
        EXPECT_EQ(rating.steps, 0) << c.name;
        EXPECT_EQ(rating.score, 0) << c.name;
    }
}

TEST(LogicSolve, HintsAreTheStartOfTheSolve)
{
    const std::vector<GridDigits> puzzles = Collection("qqwing-expert");
    for (std::size_t i = 0; i < 40; ++i) {
        const LogicSolve path = SolvePath(puzzles[i]);
        const LogicSolve first = NextStep(puzzles[i]);
        ASSERT_EQ(first.steps.size(), 1u);
        EXPECT_EQ(StepLine(1, first.steps[0]), StepLine(1, path.steps[0]));
        // Up to and including the first step that places a digit.
        const LogicSolve placement = NextPlacement(puzzles[i]);
        ASSERT_FALSE(placement.steps.empty());
        EXPECT_FALSE(placement.steps.back().placements.empty());
        for (std::size_t k = 0; k < placement.steps.size(); ++k) {
            EXPECT_EQ(StepLine(1, placement.steps[k]), StepLine(1, path.steps[k]));
            if (k + 1 < placement.steps.size()) {
                EXPECT_TRUE(placement.steps[k].placements.empty());
            }
        }
    }
}

TEST(LogicSolve, WritesAStepAsATabSeparatedLine)
{
    // A puzzle whose solve opens with a hidden single and has eliminations.
    const GridDigits puzzle =
        Digits("53..7....6..195....98....6.8...6...34..8.3..17...2...6.6....28....419..5....8..79");
    const LogicSolve solve = SolvePath(puzzle);
    ASSERT_FALSE(solve.steps.empty());
    const std::string line = StepLine(1, solve.steps[0]);
    EXPECT_EQ(line.substr(0, 2), "1\t");
    // NUMBER, the technique, placements, eliminations, the text.
    std::vector<std::string> fields;
    std::size_t from = 0;
    for (std::size_t tab; (tab = line.find('\t', from)) != std::string::npos; from = tab + 1) {
        fields.push_back(line.substr(from, tab - from));
    }
    fields.push_back(line.substr(from));
    ASSERT_EQ(fields.size(), 5u) << line;
    EXPECT_EQ(fields[1], InfoOf(solve.steps[0].technique).name);
    EXPECT_EQ(fields[4], solve.steps[0].text);

    LogicStep step;
    step.technique = Technique::XWing;
    step.placements = {};
    step.eliminations = {{CellAt(0, 2), 4}, {CellAt(8, 7), 4}};
    step.text = "text";
    EXPECT_EQ(StepLine(12, step), "12\tX-Wing\t-\tr1c3<>4 r9c8<>4\ttext");
    step.placements = {{CellAt(4, 3), 7}, {CellAt(0, 0), 1}};
    step.eliminations = {};
    EXPECT_EQ(StepLine(3, step), "3\tX-Wing\tr5c4=7 r1c1=1\t-\ttext");
}

TEST(LogicSolve, RatesByTheHardestTechniqueNeeded)
{
    // qqwing's simple puzzles need singles only; its expert ones more.
    for (const GridDigits& puzzle : Collection("qqwing-simple")) {
        const Rating rating = Rate(puzzle);
        EXPECT_EQ(rating.level, LogicLevel::Easy) << WritePuzzleLine(puzzle);
        EXPECT_LE(rating.hardest, Technique::HiddenSingleColumn);
    }
    int above_easy = 0;
    for (const GridDigits& puzzle : Collection("qqwing-expert")) above_easy += Rate(puzzle).level > LogicLevel::Easy;
    EXPECT_GT(above_easy, 0);
    // The famous hard puzzles need the trial, and it shows its
    // contradictions: at most one of its steps takes the solution's digit.
    for (const GridDigits& puzzle : Collection("famous")) {
        const Rating rating = Rate(puzzle);
        EXPECT_EQ(rating.level, LogicLevel::Extreme) << WritePuzzleLine(puzzle);
        EXPECT_EQ(rating.hardest, Technique::Trial);
        EXPECT_GT(rating.score, 5000);
        int by_search = 0;
        for (const LogicStep& step : SolvePath(puzzle).steps) by_search += step.text.starts_with("Trial by search");
        EXPECT_LE(by_search, 1) << WritePuzzleLine(puzzle);
    }
}

TEST(LogicSolve, GivesTheSameStepsOnEveryRunAndThread)
{
    std::vector<GridDigits> puzzles = Collection("rated");
    puzzles.resize(24);
    const auto lines = [&](const GridDigits& puzzle) {
        std::string text;
        const LogicSolve solve = SolvePath(puzzle);
        for (std::size_t i = 0; i < solve.steps.size(); ++i)
            text += StepLine(static_cast<int>(i + 1), solve.steps[i]) + "\n";
        return text;
    };
    std::vector<std::string> expected;
    for (const GridDigits& puzzle : puzzles) expected.push_back(lines(puzzle));
    std::vector<std::vector<std::string>> got(4);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < got.size(); ++t) {
        threads.emplace_back([&, t] {
            for (const GridDigits& puzzle : puzzles) got[t].push_back(lines(puzzle));
        });
    }
    for (std::thread& thread : threads) thread.join();
    for (const std::vector<std::string>& run : got) EXPECT_EQ(run, expected);
}

} // namespace
