// SPDX-License-Identifier: GPL-3.0-or-later
#include "solver/logic_generator.h"

#include <array>

#include "solver/fast_solver.h"
#include "solver/logic_techniques.h"

namespace {

// A solution grid: the diagonal's three boxes, which share no row or
// column, each a random order of the nine digits; the fast engine completes
// them (it always can).
GridDigits RandomSolution(SplitMix64& random)
{
    GridDigits grid{};
    for (int box = 0; box < 9; box += 4) {
        std::array<std::uint8_t, 9> digits = {1, 2, 3, 4, 5, 6, 7, 8, 9};
        for (int i = 8; i > 0; --i)
            std::swap(digits[static_cast<std::size_t>(i)], digits[static_cast<std::size_t>(random.Below(i + 1))]);
        for (int k = 0; k < 9; ++k) {
            grid[static_cast<std::size_t>(CellAt(box / 3 * 3 + k / 3, box % 3 * 3 + k % 3))] =
                digits[static_cast<std::size_t>(k)];
        }
    }
    return SolveFast(grid, 1).solution;
}

bool Unique(const GridDigits& puzzle)
{
    return SolveFast(puzzle, 2).verdict == Verdict::Unique;
}

// Whether the solve of the puzzle, whose solution is known, needs exactly
// the level; it stops as soon as the answer is known.
bool OfLevel(const GridDigits& puzzle, const GridDigits& solution, LogicLevel level)
{
    CandidateGrid grid(puzzle);
    const LogicContext context{&solution, false};
    LogicLevel hardest = LogicLevel::Easy;
    while (!grid.Solved()) {
        const std::optional<LogicStep> step = FindFirstStep(grid, context);
        if (!step) return false;
        const LogicLevel needed = InfoOf(step->technique).level;
        if (needed > level) return false;
        if (needed > hardest) hardest = needed;
        if (hardest == LogicLevel::Extreme) return true;
        ApplyStep(*step, grid);
    }
    return hardest == level;
}

} // namespace

std::uint64_t SeedOf(std::uint64_t seed, std::uint64_t index)
{
    SplitMix64 mix(seed ^ (index * 0xD1B54A32D192ED03u));
    mix.Next();
    return mix.Next();
}

bool IsMinimal(const GridDigits& puzzle, bool symmetric)
{
    GridDigits fewer = puzzle;
    for (std::size_t i = 0; i < 81; ++i) {
        const std::size_t twin = symmetric ? 80 - i : i;
        if (fewer[i] == 0) continue;
        const std::uint8_t digit = fewer[i], twin_digit = fewer[twin];
        fewer[i] = fewer[twin] = 0;
        const bool still = Unique(fewer);
        fewer[i] = digit;
        fewer[twin] = twin_digit;
        if (still) return false;
    }
    return true;
}

namespace {

GridDigits MakeAttempt(std::uint64_t seed, bool symmetric, GridDigits& solution)
{
    SplitMix64 random(seed);
    solution = RandomSolution(random);
    GridDigits puzzle = solution;
    // The cells, or with symmetry the cells of the top half and the centre,
    // each standing for itself and its turned twin, in a random order.
    std::array<std::uint8_t, 81> order{};
    const int count = symmetric ? 41 : 81;
    for (int i = 0; i < count; ++i) order[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    for (int i = count - 1; i > 0; --i) {
        std::swap(order[static_cast<std::size_t>(i)], order[static_cast<std::size_t>(random.Below(i + 1))]);
    }
    for (int i = 0; i < count; ++i) {
        const std::size_t cell = order[static_cast<std::size_t>(i)], twin = 80 - cell;
        const std::uint8_t digit = puzzle[cell], twin_digit = puzzle[twin];
        puzzle[cell] = 0;
        if (symmetric) puzzle[twin] = 0;
        if (!Unique(puzzle)) {
            puzzle[cell] = digit;
            puzzle[twin] = twin_digit;
        }
    }
    return puzzle;
}

} // namespace

GridDigits MakeMinimalPuzzle(std::uint64_t seed, bool symmetric)
{
    GridDigits solution;
    return MakeAttempt(seed, symmetric, solution);
}

std::optional<GridDigits> GeneratePuzzle(std::uint64_t seed, std::optional<LogicLevel> level, bool symmetric,
                                         const std::atomic<bool>* stop)
{
    for (std::uint64_t attempt = 0;; ++attempt) {
        if (stop != nullptr && stop->load(std::memory_order_relaxed)) return std::nullopt;
        GridDigits solution;
        const GridDigits puzzle = MakeAttempt(SeedOf(seed, attempt), symmetric, solution);
        if (!level || OfLevel(puzzle, solution, *level)) return puzzle;
    }
}
