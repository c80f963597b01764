// SPDX-License-Identifier: GPL-3.0-or-later
#include "solver/logic_solver.h"

#include <optional>

#include "solver/logic_techniques.h"

// Drives a logical solve from the given digits to a list of steps or a rating. A fast search first
// checks that the grid has exactly one solution; then a loop finds the first step the catalogue
// offers, applies it to a candidate grid and hands it to a callback that decides whether to go on.
// The path functions keep the steps, while the rating only adds them up. The remaining functions
// build steps for the finders and turn them into text.
const char* LevelName(LogicLevel level)
{
    switch (level) {
    case LogicLevel::Easy: return "Easy";
    case LogicLevel::Medium: return "Medium";
    case LogicLevel::Hard: return "Hard";
    case LogicLevel::Unfair: return "Unfair";
    case LogicLevel::Extreme: return "Extreme";
    }
    return "";
}

// Placements, eliminations and text start empty, for the finder to fill in. Bit d of digits stands
// for digit d, so digits 3 and 7 are passed as 1<<3 | 1<<7 = 136.
LogicStep MakeStep(Technique technique, CellSet cells, std::uint16_t digits)
{
    LogicStep step;
    step.technique = technique;
    step.cells.reserve(static_cast<std::size_t>(cells.Count()));
    for (const int cell : cells) step.cells.push_back(static_cast<std::uint8_t>(cell));
    step.digits = digits;
    return step;
}

// Appends to what the step already holds, so a finder can call it once per digit.
void AddEliminations(LogicStep& step, CellSet cells, int digit)
{
    for (const int cell : cells)
        step.eliminations.push_back({static_cast<std::uint8_t>(cell), static_cast<std::uint8_t>(digit)});
}

std::string EliminationText(const LogicStep& step)
{
    // By digit, the cells in their order; a digit's cells together.
    std::string text;
    for (int d = 1; d <= 9; ++d) {
        // A fresh set for each digit gathers its cells even when the eliminations are not grouped
        // by digit.
        CellSet cells;
        for (const Candidate& c : step.eliminations) {
            if (c.digit == d) cells.Add(c.cell);
        }
        if (cells.Empty()) continue;
        if (!text.empty()) text += "; ";
        text += CellList(cells) + (cells.Count() == 1 ? " loses " : " lose ") + static_cast<char>('0' + d);
    }
    return text;
}

void ApplyStep(const LogicStep& step, CandidateGrid& grid)
{
    for (const Candidate& c : step.eliminations) grid.Eliminate(c.cell, c.digit);
    // A cell that already has a value is skipped, so a placement never overwrites one.
    for (const Candidate& c : step.placements) {
        if (grid.Value(c.cell) == 0) grid.Place(c.cell, c.digit);
    }
}

// Sends the technique to its family's finder. A family of several techniques is told which one to
// look for; colouring, ALS-XZ and the trial have just one, so they are not.
std::optional<LogicStep> FindStep(Technique technique, const CandidateGrid& grid, const LogicContext& context)
{
    switch (technique) {
    case Technique::FullHouse:
    case Technique::NakedSingle:
    case Technique::HiddenSingleBox:
    case Technique::HiddenSingleRow:
    case Technique::HiddenSingleColumn: return FindSingle(technique, grid, context);
    case Technique::LockedPointing:
    case Technique::LockedClaiming: return FindLocked(technique, grid, context);
    case Technique::NakedPair:
    case Technique::HiddenPair:
    case Technique::NakedTriple:
    case Technique::HiddenTriple:
    case Technique::NakedQuad:
    case Technique::HiddenQuad: return FindSubset(technique, grid, context);
    case Technique::XWing:
    case Technique::Swordfish:
    case Technique::Jellyfish:
    case Technique::FinnedXWing:
    case Technique::FinnedSwordfish:
    case Technique::FinnedJellyfish: return FindFish(technique, grid, context);
    case Technique::Skyscraper:
    case Technique::TwoStringKite:
    case Technique::EmptyRectangle: return FindSingleDigit(technique, grid, context);
    case Technique::XYWing:
    case Technique::XYZWing:
    case Technique::WWing: return FindWing(technique, grid, context);
    case Technique::SimpleColouring: return FindColouring(grid, context);
    case Technique::UniqueRectangle1:
    case Technique::UniqueRectangle2:
    case Technique::UniqueRectangle4:
    case Technique::BugPlusOne: return FindUniqueness(technique, grid, context);
    case Technique::XChain:
    case Technique::XYChain:
    case Technique::Aic: return FindChain(technique, grid, context);
    case Technique::AlsXz: return FindAlsXz(grid, context);
    case Technique::Trial: return FindTrial(grid, context);
    }
    return std::nullopt;
}

std::optional<LogicStep> FindFirstStep(const CandidateGrid& grid, const LogicContext& context)
{
    if (grid.Solved()) return std::nullopt;
    for (const TechniqueInfo& info : Catalogue) {
        // The first hit wins, so a costlier technique runs only when all those before it found
        // nothing.
        if (auto step = FindStep(info.technique, grid, context)) return step;
    }
    return std::nullopt;
}

namespace {

enum class SolveEnd { Solved, FirstStep, FirstPlacement };

// A grid has at most 81 placements, and each other step takes at least one of
// its 729 candidates: a solve that went on longer would be a fault.
constexpr int MaxSteps = 81 * 10;

// Runs the solve, giving each step to `take` until it returns false.
template <typename Take> Verdict RunSolve(const GridDigits& digits, bool texts, GridDigits& solution, Take take)
{
    const FastResult fast = SolveFast(digits, 2);
    // Leaves before the solution is written or a step taken, so the caller's solution keeps its
    // initial zeros.
    if (fast.verdict != Verdict::Unique) return fast.verdict;
    solution = fast.solution;
    CandidateGrid grid(digits);
    // The context points at the caller's solution, which therefore has to be filled in first and
    // outlive the loop.
    const LogicContext context{&solution, texts};
    for (int n = 0; n < MaxSteps && !grid.Solved(); ++n) {
        std::optional<LogicStep> step = FindFirstStep(grid, context);
        if (!step) break;
        // The step goes on the grid before it is moved into the callback; afterwards its vectors
        // may be empty.
        ApplyStep(*step, grid);
        if (!take(std::move(*step))) break;
    }
    return Verdict::Unique;
}

LogicSolve Solve(const GridDigits& digits, SolveEnd end)
{
    LogicSolve result;
    result.verdict = RunSolve(digits, true, result.solution, [&](LogicStep&& step) {
        // Read before the move, which may empty the placements.
        const bool placed = !step.placements.empty();
        result.steps.push_back(std::move(step));
        // Solved always goes on and FirstStep never does. FirstPlacement goes on past steps that
        // only eliminate: two of those followed by a single give three steps.
        return end == SolveEnd::Solved || (end == SolveEnd::FirstPlacement && !placed);
    });
    return result;
}

} // namespace

LogicSolve SolvePath(const GridDigits& grid)
{
    return Solve(grid, SolveEnd::Solved);
}

LogicSolve NextStep(const GridDigits& grid)
{
    return Solve(grid, SolveEnd::FirstStep);
}

LogicSolve NextPlacement(const GridDigits& grid)
{
    return Solve(grid, SolveEnd::FirstPlacement);
}

namespace {

void Count(Rating& rating, Technique technique)
{
    rating.score += InfoOf(technique).score;
    // Enumerators compare in catalogue order, so the greater one is the harder. Two naked singles
    // and an X-Wing score 4 + 4 + 140 = 148, with X-Wing the hardest.
    if (technique > rating.hardest) rating.hardest = technique;
    ++rating.steps;
}

} // namespace

Rating Rate(const GridDigits& grid)
{
    Rating rating;
    // Rating has no place for the solution, but the solve still needs it for its context.
    GridDigits solution{};
    rating.verdict = RunSolve(grid, false, solution, [&](LogicStep&& step) {
        Count(rating, step.technique);
        return true;
    });
    // Without a unique solution nothing was counted, and the level is that of the default full
    // house: check the verdict before using it.
    rating.level = InfoOf(rating.hardest).level;
    return rating;
}

// Counts the steps the solve holds, so one cut short by NextStep or NextPlacement is rated only as
// far as it went.
Rating RatingOf(const LogicSolve& solve)
{
    Rating rating;
    rating.verdict = solve.verdict;
    for (const LogicStep& step : solve.steps) Count(rating, step.technique);
    rating.level = InfoOf(rating.hardest).level;
    return rating;
}

std::string StepLine(int number, const LogicStep& step)
{
    std::string line = std::to_string(number);
    line += '\t';
    line += InfoOf(step.technique).name;
    line += '\t';
    const auto add = [&](const std::vector<Candidate>& candidates, const char* mark) {
        // The dash keeps an empty list from leaving its field blank. Otherwise cell 1 with digit 5
        // gives "r1c2=5" as a placement and "r1c2<>5" as an elimination.
        if (candidates.empty()) line += '-';
        for (std::size_t i = 0; i < candidates.size(); ++i) {
            if (i > 0) line += ' ';
            line += CellName(candidates[i].cell);
            line += mark;
            line += static_cast<char>('0' + candidates[i].digit);
        }
    };
    add(step.placements, "=");
    line += '\t';
    add(step.eliminations, "<>");
    line += '\t';
    line += step.text;
    return line;
}
