// SPDX-License-Identifier: GPL-3.0-or-later
// The finders of the logic engine's catalogue, one per technique: each looks
// for its pattern on a candidate grid and gives the first instance, in a
// fixed order of houses, digits and cells, that places or eliminates
// something. For the engine (logic_solver.cpp) and the tests.
#pragma once

#include <optional>

#include "solver/logic_grid.h"
#include "solver/logic_solver.h"

struct LogicContext {
    // The grid's only solution, when it is known to be the only one: the
    // unique rectangles and BUG+1 fire only then, and the trial's last resort
    // needs it. Never used to choose a step otherwise.
    const GridDigits* solution = nullptr;
    // Whether the steps get their texts (a rating needs none).
    bool texts = true;
};

std::optional<LogicStep> FindStep(Technique technique, const CandidateGrid& grid, const LogicContext& context);

// The first step of the catalogue on the grid; none when the grid is solved
// or, without a solution in the context, when every technique but the
// trial's last resort fails.
std::optional<LogicStep> FindFirstStep(const CandidateGrid& grid, const LogicContext& context);

// Puts a step's placements and eliminations on the grid.
void ApplyStep(const LogicStep& step, CandidateGrid& grid);

// The finders by family, in logic_*.cpp.
std::optional<LogicStep> FindSingle(Technique technique, const CandidateGrid& grid, const LogicContext& context);
std::optional<LogicStep> FindLocked(Technique technique, const CandidateGrid& grid, const LogicContext& context);
std::optional<LogicStep> FindSubset(Technique technique, const CandidateGrid& grid, const LogicContext& context);
std::optional<LogicStep> FindFish(Technique technique, const CandidateGrid& grid, const LogicContext& context);
std::optional<LogicStep> FindSingleDigit(Technique technique, const CandidateGrid& grid, const LogicContext& context);
std::optional<LogicStep> FindWing(Technique technique, const CandidateGrid& grid, const LogicContext& context);
std::optional<LogicStep> FindColouring(const CandidateGrid& grid, const LogicContext& context);
std::optional<LogicStep> FindUniqueness(Technique technique, const CandidateGrid& grid, const LogicContext& context);
std::optional<LogicStep> FindChain(Technique technique, const CandidateGrid& grid, const LogicContext& context);
std::optional<LogicStep> FindAlsXz(const CandidateGrid& grid, const LogicContext& context);
std::optional<LogicStep> FindTrial(const CandidateGrid& grid, const LogicContext& context);

// Helpers shared by the finders.

// A step of the technique with the pattern's cells and digits.
LogicStep MakeStep(Technique technique, CellSet cells, std::uint16_t digits);
// The digit out of each cell of the set, in cell order.
void AddEliminations(LogicStep& step, CellSet cells, int digit);
// "r1c2, r3c4 lose 5" style: the eliminations as a text, grouped by digit.
std::string EliminationText(const LogicStep& step);

// Calls visit(chosen mask) for every choice of n of the items (bits of
// `items`, up to 9) in ascending order of their lowest bits, until it returns
// true; whether one did.
template <typename Visit> bool ChooseBits(std::uint16_t items, int n, Visit&& visit, std::uint16_t chosen = 0)
{
    if (n == 0) return visit(chosen);
    for (std::uint16_t rest = items; DigitCount(rest) >= n; rest &= static_cast<std::uint16_t>(rest - 1)) {
        const std::uint16_t bit = static_cast<std::uint16_t>(rest & -rest);
        if (ChooseBits(static_cast<std::uint16_t>(rest & ~bit), n - 1, visit,
                       static_cast<std::uint16_t>(chosen | bit))) {
            return true;
        }
    }
    return false;
}
