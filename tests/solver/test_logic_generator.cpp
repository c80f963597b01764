// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <atomic>
#include <string>

#include "solver/fast_solver.h"
#include "solver/logic_generator.h"
#include "solver/logic_solver.h"
#include "solver/puzzle_text.h"

namespace {

// Tests half-turn symmetry: cell i is paired with 80 - i, so 0 with 80 and the centre, 40, with
// itself. Only whether both are given or both empty counts, not their digits.
bool Symmetric(const GridDigits& puzzle)
{
    for (std::size_t i = 0; i < 81; ++i) {
        if ((puzzle[i] == 0) != (puzzle[80 - i] == 0)) return false;
    }
    return true;
}

TEST(LogicGenerator, MakesTheSamePuzzlesFromTheSameSeedEverywhere)
{
    // What vantrel-solve --generate prints for seed 2024: our own random
    // numbers, the fast engine and the rating, the same on every machine.
    EXPECT_EQ(WritePuzzleLine(*GeneratePuzzle(SeedOf(2024, 0), std::nullopt, false)),
              ".4..3..1.7.6...........47.8.256.8..3.6.3.........291.........4.67...182.98.......");
    EXPECT_EQ(WritePuzzleLine(*GeneratePuzzle(SeedOf(2024, 1), std::nullopt, false)),
              ".4...3......12....83.69........6......7...5..2...7.16...5.16.2.9..5..73......7.9.");
    EXPECT_EQ(WritePuzzleLine(*GeneratePuzzle(SeedOf(2024, 0), LogicLevel::Extreme, true)),
              "6..2...3..7.........1.65.8.91.6.3.....8...5.....8.1.97.2.59.3.........7..4...2..8");
    EXPECT_NE(MakeMinimalPuzzle(SeedOf(2024, 0), false), MakeMinimalPuzzle(SeedOf(2024, 2), false));
    // The two arguments must not just be added: 1 + 0 and 0 + 1 would give the same seed.
    EXPECT_NE(SeedOf(1, 0), SeedOf(0, 1));
}

// Makes 5 levels * 2 symmetries * 3 seeds = 30 puzzles; the same three seeds serve each level and
// symmetry.
TEST(LogicGenerator, MakesMinimalPuzzlesOfTheLevelAsked)
{
    for (const LogicLevel level :
         {LogicLevel::Easy, LogicLevel::Medium, LogicLevel::Hard, LogicLevel::Unfair, LogicLevel::Extreme}) {
        for (const bool symmetric : {false, true}) {
            for (std::uint64_t i = 0; i < 3; ++i) {
                const std::optional<GridDigits> puzzle = GeneratePuzzle(SeedOf(7, i), level, symmetric);
                // Checked by ASSERT, as the lines below dereference the puzzle.
                ASSERT_TRUE(puzzle.has_value());
                const std::string line = WritePuzzleLine(*puzzle);
                EXPECT_EQ(SolveFast(*puzzle, 2).verdict, Verdict::Unique) << line;
                EXPECT_EQ(Rate(*puzzle).level, level) << line;
                // Minimal as a symmetric puzzle when asked to be one: no
                // given can go with its twin.
                EXPECT_TRUE(IsMinimal(*puzzle, symmetric)) << line;
                if (symmetric) {
                    EXPECT_TRUE(Symmetric(*puzzle)) << line;
                }
            }
        }
    }
}

TEST(LogicGenerator, TellsMinimalPuzzlesFromOthers)
{
    const GridDigits puzzle = MakeMinimalPuzzle(SeedOf(3, 0), false);
    EXPECT_TRUE(IsMinimal(puzzle));
    // One given more than needed: the solution's digit in an empty cell.
    GridDigits more = puzzle;
    // The digit comes from the puzzle's own solution, so the grid keeps that one solution and the
    // added given can be taken out again. One cell is enough, hence the break.
    const GridDigits solution = SolveFast(puzzle, 1).solution;
    for (std::size_t i = 0; i < 81; ++i) {
        if (more[i] == 0) {
            more[i] = solution[i];
            break;
        }
    }
    EXPECT_FALSE(IsMinimal(more));
}

TEST(LogicGenerator, StopsWhenAsked)
{
    // Set before the call, so the generator has to notice it and give back nothing instead of an
    // Extreme puzzle. It is passed by pointer and must outlive the call.
    const std::atomic<bool> stop{true};
    EXPECT_FALSE(GeneratePuzzle(SeedOf(1, 0), LogicLevel::Extreme, false, &stop).has_value());
}

} // namespace
