// SPDX-License-Identifier: GPL-3.0-or-later
// Singles, locked candidates and subsets (naked and hidden pairs, triples and
// quads).
#include <array>

#include "solver/logic_techniques.h"

namespace {

// Searches the grid for singles, locked candidates and subsets, and returns the first step found
// or nothing. The three entry points at the end map a technique to its search, which walks houses
// or cells in a fixed order and reads the candidates without changing the grid. A single yields a
// placement; the other techniques yield eliminations and are passed over when they would remove
// nothing. The text of a step is filled in only when the context asks for it, and the choice of
// step does not depend on it.
std::string Capitalised(std::string text)
{
    if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
    return text;
}

// "Row 5, column 4".
std::string CellWords(int cell)
{
    return "Row " + std::string(1, static_cast<char>('1' + RowOf(cell))) + ", column " +
           std::string(1, static_cast<char>('1' + ColumnOf(cell)));
}

// Shared by all the singles: the step carries the cell and its digit both as the pattern and as
// the one placement, and the caller supplies only the reason for the text.
LogicStep Placement(Technique technique, int cell, int digit, const LogicContext& context, const std::string& why)
{
    LogicStep step = MakeStep(technique, CellSet::Of(cell), static_cast<std::uint16_t>(1u << digit));
    step.placements.push_back({static_cast<std::uint8_t>(cell), static_cast<std::uint8_t>(digit)});
    if (context.texts) step.text = CellWords(cell) + " is " + static_cast<char>('0' + digit) + ": " + why;
    return step;
}

std::optional<LogicStep> FullHouse(const CandidateGrid& grid, const LogicContext& context)
{
    for (int h = 0; h < 27; ++h) {
        const CellSet open = HouseSet(h) & grid.Unsolved();
        if (open.Count() != 1) continue;
        const int cell = open.First();
        for (int d = 1; d <= 9; ++d) {
            // The digit must be missing from the house and still be a candidate of the cell. If no
            // digit passes both tests, the search goes on to the next house.
            if (!grid.Placed(h, d) && grid.Has(cell, d)) {
                return Placement(Technique::FullHouse, cell, d, context, "the last empty cell of " + HouseName(h));
            }
        }
    }
    return std::nullopt;
}

std::optional<LogicStep> NakedSingle(const CandidateGrid& grid, const LogicContext& context)
{
    for (const int cell : grid.Unsolved()) {
        const std::uint16_t digits = grid.Candidates(cell);
        // A cell left with no candidates at all is passed over too, so LowestDigit never gets an
        // empty mask here.
        if (DigitCount(digits) == 1) {
            return Placement(Technique::NakedSingle, cell, LowestDigit(digits), context,
                             "the only digit left for that cell");
        }
    }
    return std::nullopt;
}

// The same search serves boxes, rows and columns: first_house is 18, 0 or 9 and the nine houses
// from there are scanned. The lowest house wins, then the lowest digit.
std::optional<LogicStep> HiddenSingle(Technique technique, int first_house, const CandidateGrid& grid,
                                      const LogicContext& context)
{
    for (int h = first_house; h < first_house + 9; ++h) {
        for (int d = 1; d <= 9; ++d) {
            const CellSet where = grid.CellsOf(d) & HouseSet(h);
            // A digit already placed in the house has no cells left there, since placing it took
            // it from all peers, so its count is 0 and it is skipped without a separate test.
            if (where.Count() == 1) {
                return Placement(technique, where.First(), d, context,
                                 std::string("the only place for ") + static_cast<char>('0' + d) + " in " +
                                     HouseName(h));
            }
        }
    }
    return std::nullopt;
}

// Of the three lines of a box (rows when `rows`), the one that holds all of
// the cells; -1 when none does.
int LineOfCells(CellSet cells, bool rows)
{
    // Here -1 means that no cell has been seen yet, so an empty set also ends as -1.
    int line = -1;
    for (const int cell : cells) {
        const int l = rows ? RowOf(cell) : ColumnOf(cell);
        if (line >= 0 && l != line) return -1;
        line = l;
    }
    return line;
}

// A digit confined to one line within a box must be placed in that box, so it can leave the rest
// of the line. With 7 only in r4c4 and r4c6 of box 5, LineOfCells gives row index 3, and 7 goes
// from the cells of row 4 outside the box.
std::optional<LogicStep> Pointing(const CandidateGrid& grid, const LogicContext& context)
{
    for (int b = 0; b < 9; ++b) {
        const CellSet& box = HouseSet(18 + b);
        for (int d = 1; d <= 9; ++d) {
            const CellSet where = grid.CellsOf(d) & box;
            // No cells means the digit is placed or has nowhere to go; one cell is a hidden
            // single, not a locked candidate.
            if (where.Count() < 2) continue;
            // Two or more cells cannot share both a row and a column, so at most one of the two
            // turns finds a line.
            for (const bool rows : {true, false}) {
                const int line = LineOfCells(where, rows);
                if (line < 0) continue;
                // LineOfCells counts from 0 within its kind; columns start at house 9, so column
                // index 3 is house 12.
                const int house = rows ? line : 9 + line;
                const CellSet lost = grid.CellsOf(d) & HouseSet(house) & ~box;
                if (lost.Empty()) continue;
                LogicStep step = MakeStep(Technique::LockedPointing, where, static_cast<std::uint16_t>(1u << d));
                AddEliminations(step, lost, d);
                if (context.texts) {
                    const char digit = static_cast<char>('0' + d);
                    step.text = "In " + HouseName(18 + b) + ", " + digit + " lies only in " + HouseName(house) + ": " +
                                digit + " leaves the other cells of " + HouseName(house);
                }
                return step;
            }
        }
    }
    return std::nullopt;
}

// The mirror of Pointing: a digit confined to one box within a row or column leaves the rest of
// that box. With 7 in row 1 only at r1c1 and r1c3, both in box 1, it goes from rows 2 and 3 of
// that box.
std::optional<LogicStep> Claiming(const CandidateGrid& grid, const LogicContext& context)
{
    for (int h = 0; h < 18; ++h) {
        for (int d = 1; d <= 9; ++d) {
            const CellSet where = grid.CellsOf(d) & HouseSet(h);
            if (where.Count() < 2) continue;
            // The first cell's box is the one the others are compared with; the count test above
            // ensures that the set is not empty.
            const int box = BoxOf(where.First());
            bool one_box = true;
            for (const int cell : where) one_box = one_box && BoxOf(cell) == box;
            if (!one_box) continue;
            const CellSet lost = grid.CellsOf(d) & HouseSet(18 + box) & ~HouseSet(h);
            if (lost.Empty()) continue;
            LogicStep step = MakeStep(Technique::LockedClaiming, where, static_cast<std::uint16_t>(1u << d));
            AddEliminations(step, lost, d);
            if (context.texts) {
                const char digit = static_cast<char>('0' + d);
                step.text = Capitalised("in " + HouseName(h)) + ", " + digit + " lies only in " + HouseName(18 + box) +
                            ": " + digit + " leaves the other cells of " + HouseName(18 + box);
            }
            return step;
        }
    }
    return std::nullopt;
}

const char* SubsetName(int n)
{
    return n == 2 ? "pair" : n == 3 ? "triple" : "quad";
}

// When n cells of a house hold only n digits between them, those digits fill those cells and leave
// the rest of the house. No cell needs all n: {12}, {23} and {13} unite to {123}, a naked triple.
std::optional<LogicStep> NakedSubset(Technique technique, int n, const CandidateGrid& grid, const LogicContext& context)
{
    std::optional<LogicStep> found;
    for (int h = 0; h < 27 && !found; ++h) {
        // The house's open cells (bit k for its k-th cell) with 2 to n digits.
        std::uint16_t open = 0, eligible = 0;
        for (int k = 0; k < 9; ++k) {
            const int cell = HouseCell(h, k);
            if (grid.Value(cell) != 0) continue;
            open = static_cast<std::uint16_t>(open | 1u << k);
            const int count = DigitCount(grid.Candidates(cell));
            // A cell with more than n digits would push the union past n, and one with a single
            // digit is a naked single, so neither is worth combining.
            if (count >= 2 && count <= n) eligible = static_cast<std::uint16_t>(eligible | 1u << k);
        }
        // With n open cells or fewer, no other open cell remains to lose a digit.
        if (DigitCount(open) <= n) continue;
        ChooseBits(eligible, n, [&](std::uint16_t chosen) {
            std::uint16_t digits = 0;
            CellSet cells;
            for (int k = 0; k < 9; ++k) {
                if ((chosen >> k & 1) == 0) continue;
                digits = static_cast<std::uint16_t>(digits | grid.Candidates(HouseCell(h, k)));
                cells.Add(HouseCell(h, k));
            }
            if (DigitCount(digits) != n) return false;
            LogicStep step = MakeStep(technique, cells, digits);
            const CellSet others = HouseSet(h) & grid.Unsolved() & ~cells;
            for (int d = 1; d <= 9; ++d) {
                if ((digits >> d & 1) != 0) AddEliminations(step, grid.CellsOf(d) & others, d);
            }
            // A subset that removes nothing is refused, since applying it would leave the grid
            // unchanged; the next combination is tried instead.
            if (step.eliminations.empty()) return false;
            if (context.texts) {
                step.text = std::string("Naked ") + SubsetName(n) + " " + DigitSet(digits) + " in " + CellList(cells) +
                            ": " + DigitList(digits) + " leave the other cells of " + HouseName(h);
            }
            // Setting found also ends the loop over the houses, so the first useful subset is the
            // result.
            found = std::move(step);
            return true;
        });
    }
    return found;
}

// Works from digits to cells, the reverse of NakedSubset: when n digits have only n cells between
// them in a house, those cells lose their other digits. If 3 and 7 both fit only r1c1 and r1c5 of
// row 1, and r1c1 holds {357}, then 5 is taken from r1c1.
std::optional<LogicStep> HiddenSubset(Technique technique, int n, const CandidateGrid& grid,
                                      const LogicContext& context)
{
    std::optional<LogicStep> found;
    for (int h = 0; h < 27 && !found; ++h) {
        const CellSet house = HouseSet(h);
        // If n or fewer cells are open, the digits still to place already fill them, and there is
        // nothing extra to remove.
        if ((house & grid.Unsolved()).Count() <= n) continue;
        // The digits still to place in the house in 2 to n of its cells.
        std::uint16_t eligible = 0;
        for (int d = 1; d <= 9; ++d) {
            const int count = (grid.CellsOf(d) & house).Count();
            if (count >= 2 && count <= n) eligible = static_cast<std::uint16_t>(eligible | 1u << d);
        }
        ChooseBits(eligible, n, [&](std::uint16_t digits) {
            CellSet cells;
            for (int d = 1; d <= 9; ++d) {
                if ((digits >> d & 1) != 0) cells |= grid.CellsOf(d) & house;
            }
            // More than n cells leaves room for other digits, so nothing follows from the pattern.
            if (cells.Count() != n) return false;
            LogicStep step = MakeStep(technique, cells, digits);
            for (int d = 1; d <= 9; ++d) {
                // The digits outside the subset go, and only from the subset's own cells; the rest
                // of the house is untouched.
                if ((digits >> d & 1) == 0) AddEliminations(step, grid.CellsOf(d) & cells, d);
            }
            if (step.eliminations.empty()) return false;
            if (context.texts) {
                step.text = std::string("Hidden ") + SubsetName(n) + " " + DigitSet(digits) + " in " + CellList(cells) +
                            ": in " + HouseName(h) + " " + DigitList(digits) + " go only there, so those cells keep " +
                            "only " + DigitList(digits);
            }
            found = std::move(step);
            return true;
        });
    }
    return found;
}

} // namespace

std::optional<LogicStep> FindSingle(Technique technique, const CandidateGrid& grid, const LogicContext& context)
{
    switch (technique) {
    case Technique::FullHouse: return FullHouse(grid, context);
    case Technique::NakedSingle: return NakedSingle(grid, context);
    case Technique::HiddenSingleBox: return HiddenSingle(technique, 18, grid, context);
    case Technique::HiddenSingleRow: return HiddenSingle(technique, 0, grid, context);
    case Technique::HiddenSingleColumn: return HiddenSingle(technique, 9, grid, context);
    default: return std::nullopt;
    }
}

std::optional<LogicStep> FindLocked(Technique technique, const CandidateGrid& grid, const LogicContext& context)
{
    // Any technique other than LockedPointing runs the claiming search, so callers must pass only
    // the two locked techniques; FindSingle and FindSubset return nothing for a technique they do
    // not handle.
    return technique == Technique::LockedPointing ? Pointing(grid, context) : Claiming(grid, context);
}

std::optional<LogicStep> FindSubset(Technique technique, const CandidateGrid& grid, const LogicContext& context)
{
    // The subset size is fixed here, and the technique is passed along so that the step is
    // labelled with the one asked for.
    switch (technique) {
    case Technique::NakedPair: return NakedSubset(technique, 2, grid, context);
    case Technique::NakedTriple: return NakedSubset(technique, 3, grid, context);
    case Technique::NakedQuad: return NakedSubset(technique, 4, grid, context);
    case Technique::HiddenPair: return HiddenSubset(technique, 2, grid, context);
    case Technique::HiddenTriple: return HiddenSubset(technique, 3, grid, context);
    case Technique::HiddenQuad: return HiddenSubset(technique, 4, grid, context);
    default: return std::nullopt;
    }
}
