// SPDX-License-Identifier: GPL-3.0-or-later
// The trial, the catalogue's last resort, in four tries:
// - a contradiction: a candidate is supposed true and the singles that
//   follow are placed until the grid breaks (a cell with no digit left, a
//   digit with no place left in a house, a cell the only place of two
//   digits): the candidate is false. Of the cells with the fewest digits
//   that give one, the soonest contradiction is taken.
// - a forcing chain: each digit of a cell, or each place of a digit in a
//   house, is supposed in turn and its singles placed; what none of the
//   suppositions leaves possible is false, since one of them is true.
// - a contradiction two suppositions deep: a candidate whose singles leave
//   a cell of two digits, each of which breaks the grid in its turn.
// - when none gives anything, the cell with the fewest digits takes its
//   digit from the solution, the only one the fast engine found: each of its
//   other digits leaves the grid without a solution.
#include <array>
#include <vector>

#include "solver/logic_techniques.h"

namespace {

std::string Digit(int d)
{
    return std::string(1, static_cast<char>('0' + d));
}

// Where a supposition leads.
struct Outcome {
    bool broken = false;
    std::string why;               // how the grid broke: "r4c5 has no digit left"
    std::vector<Candidate> placed; // the singles that followed, in order
};

// Places the supposition and the singles that follow until the grid breaks,
// none is left, or `bound` of them are placed. A placement takes its digit
// from its peers and its other digits from the cell: only the cells and
// houses that lost something are looked at for a new single or a dead end,
// and the singles are placed in the order they were found.
Outcome Suppose(CandidateGrid& grid, int cell, int digit, std::size_t bound)
{
    Outcome out;
    // A single may be found more than once, from its cell and its houses.
    std::array<Candidate, 4 * 81 + 1> queue;
    std::size_t head = 0, tail = 0;
    const auto broke = [&](std::string why) {
        out.broken = true;
        out.why = std::move(why);
        return false;
    };
    const auto found = [&](int c, int d) {
        if (tail < queue.size()) queue[tail++] = {static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(d)};
    };
    // The houses of the cell where the digit may have lost its last places.
    const auto check_houses = [&](int c, int d) {
        for (const auto h : Logic.cell_house[static_cast<std::size_t>(c)]) {
            if (grid.Placed(h, d)) continue;
            const CellSet where = grid.CellsOf(d) & HouseSet(h);
            if (where.Empty()) return broke(HouseName(h) + " has no place for " + Digit(d));
            if (where.Count() == 1) found(where.First(), d);
        }
        return true;
    };
    const auto place = [&](int c, int d) {
        const auto others = static_cast<std::uint16_t>(grid.Candidates(c) & ~(1u << d));
        const CellSet lost = grid.CellsOf(d) & PeersOf(c);
        grid.Place(c, d);
        for (std::uint16_t rest = others; rest != 0; rest &= static_cast<std::uint16_t>(rest - 1)) {
            if (!check_houses(c, LowestDigit(rest))) return false;
        }
        for (const int peer : lost) {
            const std::uint16_t left = grid.Candidates(peer);
            if (left == 0) return broke(CellName(peer) + " has no digit left");
            if (DigitCount(left) == 1) found(peer, LowestDigit(left));
            if (!check_houses(peer, d)) return false;
        }
        return true;
    };
    if (!place(cell, digit)) return out;
    while (head < tail) {
        const Candidate next = queue[head++];
        if (grid.Value(next.cell) == next.digit) continue;
        if (!grid.Has(next.cell, next.digit)) {
            broke(CellName(next.cell) + " cannot be " + Digit(next.digit) + " as well");
            return out;
        }
        if (out.placed.size() >= bound) return out;
        out.placed.push_back(next);
        if (!place(next.cell, next.digit)) return out;
    }
    return out;
}

// "r1c7=3, r4c7=8, "
std::string PlacedText(const std::vector<Candidate>& placed, std::size_t count)
{
    std::string text;
    for (std::size_t i = 0; i < count && i < placed.size(); ++i) {
        text += CellName(placed[i].cell) + "=" + Digit(placed[i].digit) + ", ";
    }
    return text;
}

// The bound on the singles that may follow a supposition: past it, a
// contradiction is no longer one to follow on paper.
constexpr std::size_t Bound = 40;

std::optional<LogicStep> Contradiction(const CandidateGrid& grid, const LogicContext& context)
{
    std::optional<LogicStep> best;
    std::size_t best_length = Bound + 1;
    for (int count = 2; count <= 9 && !best; ++count) {
        for (const int cell : grid.Unsolved()) {
            const std::uint16_t digits = grid.Candidates(cell);
            if (DigitCount(digits) != count) continue;
            for (int d = 1; d <= 9 && best_length > 0; ++d) {
                if ((digits >> d & 1) == 0) continue;
                CandidateGrid trial = grid;
                const Outcome out = Suppose(trial, cell, d, best_length - 1);
                if (!out.broken) continue;
                best_length = out.placed.size();
                LogicStep step = MakeStep(Technique::Trial, CellSet::Of(cell), static_cast<std::uint16_t>(1u << d));
                step.eliminations.push_back({static_cast<std::uint8_t>(cell), static_cast<std::uint8_t>(d)});
                if (context.texts) {
                    step.text = "Trial: if " + CellName(cell) + " were " + Digit(d) + ", then " +
                                PlacedText(out.placed, out.placed.size()) + "and " + out.why + ": so " +
                                CellName(cell) + " is not " + Digit(d);
                }
                best = std::move(step);
            }
            if (best_length == 0) break;
        }
    }
    return best;
}

// The suppositions of a forcing chain: the digits of a cell, or the cells of
// a digit in a house.
struct Branches {
    int count = 0;
    Candidate at[9];
    std::string name; // "r1c2 {37}", "4 in row 3"
};

// What follows from branches of which one is true: the candidates that no
// branch leaves possible.
std::optional<LogicStep> Force(const CandidateGrid& grid, const Branches& branches, const LogicContext& context)
{
    std::array<CellSet, 10> possible{}; // [digit] where some branch leaves it
    std::vector<Outcome> outcomes;
    outcomes.reserve(static_cast<std::size_t>(branches.count));
    for (int i = 0; i < branches.count; ++i) {
        CandidateGrid trial = grid;
        outcomes.push_back(Suppose(trial, branches.at[i].cell, branches.at[i].digit, 81));
        if (outcomes.back().broken) continue;
        for (int d = 1; d <= 9; ++d) possible[static_cast<std::size_t>(d)] |= trial.CellsOf(d);
        for (const int cell : grid.Unsolved()) {
            const int value = trial.Value(cell);
            if (value != 0) possible[static_cast<std::size_t>(value)].Add(cell);
        }
    }
    CellSet cells;
    std::uint16_t digits = 0;
    for (int i = 0; i < branches.count; ++i) {
        cells.Add(branches.at[i].cell);
        digits = static_cast<std::uint16_t>(digits | 1u << branches.at[i].digit);
    }
    LogicStep step = MakeStep(Technique::Trial, cells, digits);
    for (int d = 1; d <= 9; ++d) AddEliminations(step, grid.CellsOf(d) & ~possible[static_cast<std::size_t>(d)], d);
    if (step.eliminations.empty()) return std::nullopt;
    if (context.texts) {
        // Each branch up to where the first candidate taken is gone.
        const Candidate first = step.eliminations.front();
        std::string text = "Trial by forcing chain on " + branches.name + ": ";
        for (int i = 0; i < branches.count; ++i) {
            const Candidate& from = branches.at[i];
            const Outcome& out = outcomes[static_cast<std::size_t>(i)];
            text += i == 0 ? "if " : "; if ";
            text += CellName(from.cell) + "=" + Digit(from.digit);
            if (out.broken) {
                text += ", then " + PlacedText(out.placed, out.placed.size()) + "and " + out.why;
                continue;
            }
            const auto takes = [&](const Candidate& c) {
                return (c.cell == first.cell && c.digit != first.digit) ||
                       (c.digit == first.digit && Sees(c.cell, first.cell));
            };
            std::size_t upto = 0;
            if (!takes(from)) {
                while (upto < out.placed.size() && !takes(out.placed[upto])) ++upto;
                ++upto;
            }
            if (upto > 0) {
                std::string placed = PlacedText(out.placed, upto);
                placed.resize(placed.size() - 2);
                text += ", then " + placed;
            }
        }
        text += "; either way " + EliminationText(step);
        step.text = std::move(text);
    }
    return step;
}

std::optional<LogicStep> Forcing(const CandidateGrid& grid, const LogicContext& context)
{
    for (int count = 2; count <= 9; ++count) {
        for (const int cell : grid.Unsolved()) {
            const std::uint16_t digits = grid.Candidates(cell);
            if (DigitCount(digits) != count) continue;
            Branches branches;
            for (int d = 1; d <= 9; ++d) {
                if ((digits >> d & 1) != 0)
                    branches.at[branches.count++] = {static_cast<std::uint8_t>(cell), static_cast<std::uint8_t>(d)};
            }
            if (context.texts) branches.name = CellName(cell) + " " + DigitSet(digits);
            if (auto step = Force(grid, branches, context)) return step;
        }
        for (int h = 0; h < 27; ++h) {
            for (int d = 1; d <= 9; ++d) {
                const CellSet where = grid.CellsOf(d) & HouseSet(h);
                if (where.Count() != count) continue;
                Branches branches;
                for (const int cell : where)
                    branches.at[branches.count++] = {static_cast<std::uint8_t>(cell), static_cast<std::uint8_t>(d)};
                if (context.texts) branches.name = Digit(d) + " in " + HouseName(h);
                if (auto step = Force(grid, branches, context)) return step;
            }
        }
    }
    return std::nullopt;
}

// A contradiction two suppositions deep: a candidate whose singles leave a
// cell of two digits each of which breaks the grid in its turn is false.
std::optional<LogicStep> DoubleContradiction(const CandidateGrid& grid, const LogicContext& context)
{
    for (int count = 2; count <= 9; ++count) {
        for (const int cell : grid.Unsolved()) {
            const std::uint16_t digits = grid.Candidates(cell);
            if (DigitCount(digits) != count) continue;
            for (int d = 1; d <= 9; ++d) {
                if ((digits >> d & 1) == 0) continue;
                CandidateGrid first = grid;
                const Outcome out = Suppose(first, cell, d, 81);
                // A contradiction past the first try's bound is one too.
                bool broken = out.broken;
                int pivot = -1;
                Outcome branches[2];
                for (const int other : broken ? CellSet{} : first.Unsolved()) {
                    const std::uint16_t two = first.Candidates(other);
                    if (DigitCount(two) != 2) continue;
                    bool both = true;
                    for (int k = 0; k < 2 && both; ++k) {
                        const int e =
                            k == 0 ? LowestDigit(two) : LowestDigit(static_cast<std::uint16_t>(two & (two - 1)));
                        CandidateGrid second = first;
                        branches[k] = Suppose(second, other, e, 81);
                        both = branches[k].broken;
                    }
                    if (both) {
                        broken = true;
                        pivot = other;
                        break;
                    }
                }
                if (!broken) continue;
                LogicStep step = MakeStep(Technique::Trial, CellSet::Of(cell), static_cast<std::uint16_t>(1u << d));
                step.eliminations.push_back({static_cast<std::uint8_t>(cell), static_cast<std::uint8_t>(d)});
                if (context.texts) {
                    std::string text = "Trial: if " + CellName(cell) + " were " + Digit(d) + ", then " +
                                       PlacedText(out.placed, out.placed.size());
                    if (pivot < 0) {
                        text += "and " + out.why;
                    } else {
                        const std::uint16_t two = first.Candidates(pivot);
                        const int e1 = LowestDigit(two), e2 = LowestDigit(static_cast<std::uint16_t>(two & (two - 1)));
                        text += "and " + CellName(pivot) + " is " + Digit(e1) + " or " + Digit(e2) + ": with " +
                                Digit(e1) + ", " + PlacedText(branches[0].placed, branches[0].placed.size()) + "and " +
                                branches[0].why + "; with " + Digit(e2) + ", " +
                                PlacedText(branches[1].placed, branches[1].placed.size()) + "and " + branches[1].why;
                    }
                    step.text = text + ": so " + CellName(cell) + " is not " + Digit(d);
                }
                return step;
            }
        }
    }
    return std::nullopt;
}

} // namespace

std::optional<LogicStep> FindTrial(const CandidateGrid& grid, const LogicContext& context)
{
    if (auto step = Contradiction(grid, context)) return step;
    if (auto step = Forcing(grid, context)) return step;
    if (auto step = DoubleContradiction(grid, context)) return step;
    if (context.solution == nullptr) return std::nullopt;
    int cell = -1;
    for (const int c : grid.Unsolved()) {
        if (cell < 0 || DigitCount(grid.Candidates(c)) < DigitCount(grid.Candidates(cell))) cell = c;
    }
    if (cell < 0) return std::nullopt;
    const int digit = (*context.solution)[static_cast<std::size_t>(cell)];
    LogicStep step = MakeStep(Technique::Trial, CellSet::Of(cell), grid.Candidates(cell));
    step.placements.push_back({static_cast<std::uint8_t>(cell), static_cast<std::uint8_t>(digit)});
    if (context.texts) {
        step.text = "Trial by search: " + CellName(cell) + " is " + Digit(digit) + ": with any other of its digits, " +
                    DigitList(static_cast<std::uint16_t>(grid.Candidates(cell) & ~(1u << digit))) +
                    ", the grid has no solution";
    }
    return step;
}
