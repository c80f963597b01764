// SPDX-License-Identifier: GPL-3.0-or-later
// Wings (XY, XYZ, W), simple colouring, and what the uniqueness of the
// solution allows: unique rectangles of types 1, 2 and 4, and BUG+1.
#include <array>

#include "solver/logic_techniques.h"

namespace {

// Each finder here scans the candidate grid, which it never changes, in a fixed order and returns
// the first pattern that yields an elimination or a placement, or nothing when there is none.
// Candidates are bit masks with bit d standing for digit d, and cell sets are intersected to find
// the cells that lose a digit. A step is built by MakeStep, then filled by AddEliminations, and
// only then worded, because EliminationText reads the eliminations back from the step. The wording
// is built only when the context asks for texts. The three functions after the namespace choose
// the finder by technique, and the uniqueness finders run only when the context carries a
// solution.
std::string Digit(int d)
{
    return std::string(1, static_cast<char>('0' + d));
}

// A cell with its candidates: "r1c5 {35}".
std::string CellDigits(const CandidateGrid& grid, int cell)
{
    return CellName(cell) + " " + DigitSet(grid.Candidates(cell));
}

// Supplies the wings for XYWing and XYZWing, the pivots of XYWing and both end cells of WWing.
CellSet Bivalue(const CandidateGrid& grid)
{
    CellSet cells;
    for (const int cell : grid.Unsolved()) {
        if (DigitCount(grid.Candidates(cell)) == 2) cells.Add(cell);
    }
    return cells;
}

// The pivot has digits x and y, one wing x and z, the other y and z. Whichever digit the pivot
// takes, it pushes one wing to z, so a cell that sees both wings cannot be z. The wings need not
// see each other.
std::optional<LogicStep> XYWing(const CandidateGrid& grid, const LogicContext& context)
{
    const CellSet bivalue = Bivalue(grid);
    for (const int pivot : bivalue) {
        const std::uint16_t xy = grid.Candidates(pivot);
        const CellSet wings = bivalue & PeersOf(pivot);
        for (const int a : wings) {
            const std::uint16_t xz = grid.Candidates(a);
            const std::uint16_t shared_a = xz & xy;
            // Sharing no digit means no link to the pivot, and sharing two means the same pair.
            // With exactly one shared, the mask on the next line keeps exactly one digit, z.
            if (DigitCount(shared_a) != 1) continue;
            const int z = LowestDigit(static_cast<std::uint16_t>(xz & ~xy));
            for (const int b : wings) {
                // The roles of the two wings are interchangeable, so each pair is tried once, with
                // a the lower cell.
                if (b <= a) continue;
                const std::uint16_t yz = grid.Candidates(b);
                // The second wing must be exactly the pivot's other digit plus z. With pivot {12}
                // and a {13}, shared_a is {1} and z is 3, so b has to be {23}.
                if (yz != static_cast<std::uint16_t>((xy & ~shared_a) | 1u << z)) continue;
                // The pivot needs no exclusion: it has no candidate z.
                const CellSet lost = grid.CellsOf(z) & PeersOf(a) & PeersOf(b);
                if (lost.Empty()) continue;
                LogicStep step = MakeStep(Technique::XYWing, CellSet::Of(pivot) | CellSet::Of(a) | CellSet::Of(b),
                                          static_cast<std::uint16_t>(xy | 1u << z));
                AddEliminations(step, lost, z);
                if (context.texts) {
                    step.text = "XY-Wing: " + CellDigits(grid, pivot) + " sees " + CellDigits(grid, a) + " and " +
                                CellDigits(grid, b) + "; whichever digit " + CellName(pivot) + " takes, " +
                                CellName(a) + " or " + CellName(b) + " is " + Digit(z) + ": " + EliminationText(step);
                }
                return step;
            }
        }
    }
    return std::nullopt;
}

// Here the pivot holds z as well: pivot {123} with wings {13} and {23} gives z = 3. If the pivot
// is 1 or 2, one of the wings is left with 3; otherwise the pivot is 3 itself.
std::optional<LogicStep> XYZWing(const CandidateGrid& grid, const LogicContext& context)
{
    const CellSet bivalue = Bivalue(grid);
    for (const int pivot : grid.Unsolved()) {
        const std::uint16_t xyz = grid.Candidates(pivot);
        if (DigitCount(xyz) != 3) continue;
        const CellSet wings = bivalue & PeersOf(pivot);
        for (const int a : wings) {
            const std::uint16_t da = grid.Candidates(a);
            if ((da & ~xyz) != 0) continue;
            for (const int b : wings) {
                if (b <= a) continue;
                const std::uint16_t db = grid.Candidates(b);
                // Two different pairs taken from the same three digits share exactly one digit, so
                // z below is unambiguous. Equal pairs would share two and are skipped.
                if ((db & ~xyz) != 0 || db == da) continue;
                const int z = LowestDigit(static_cast<std::uint16_t>(da & db));
                // Since the pivot may be the cell that takes z, a cell has to see all three, not
                // just the wings as in XYWing.
                const CellSet lost = grid.CellsOf(z) & PeersOf(pivot) & PeersOf(a) & PeersOf(b);
                if (lost.Empty()) continue;
                LogicStep step =
                    MakeStep(Technique::XYZWing, CellSet::Of(pivot) | CellSet::Of(a) | CellSet::Of(b), xyz);
                AddEliminations(step, lost, z);
                if (context.texts) {
                    step.text = "XYZ-Wing: " + CellDigits(grid, pivot) + " sees " + CellDigits(grid, a) + " and " +
                                CellDigits(grid, b) + "; one of the three is " + Digit(z) + ": " +
                                EliminationText(step);
                }
                return step;
            }
        }
    }
    return std::nullopt;
}

// Two cells with the same pair are tied together by a house with only two places for x. If both
// cells were x, both places would lose x and the house would have none, so at least one cell is y.
std::optional<LogicStep> WWing(const CandidateGrid& grid, const LogicContext& context)
{
    const CellSet bivalue = Bivalue(grid);
    for (const int a : bivalue) {
        const std::uint16_t xy = grid.Candidates(a);
        for (const int b : bivalue) {
            // Cells that see each other cannot both be x anyway, so they need no linking house.
            if (b <= a || grid.Candidates(b) != xy || Sees(a, b)) continue;
            // Each pass clears the lowest bit, so both digits get a turn as x: for {37}, first x =
            // 3 and y = 7, then x = 7 and y = 3.
            for (std::uint16_t rest = xy; rest != 0; rest &= static_cast<std::uint16_t>(rest - 1)) {
                const int x = LowestDigit(rest);
                const int y = LowestDigit(static_cast<std::uint16_t>(xy & ~(1u << x)));
                const CellSet lost = grid.CellsOf(y) & PeersOf(a) & PeersOf(b);
                // What would be lost does not depend on the linking house, so this test comes
                // before the search through the 27 houses.
                if (lost.Empty()) continue;
                // A house where x goes only in a cell that sees a and one
                // that sees b.
                for (int h = 0; h < 27; ++h) {
                    const CellSet pair = grid.CellsOf(x) & HouseSet(h);
                    if (pair.Count() != 2 || pair.Has(a) || pair.Has(b)) continue;
                    const int p = pair.First();
                    CellSet other = pair;
                    other.Remove(p);
                    const int q = other.First();
                    // Each end of the link must see a different one of the two cells, and p and q
                    // can match them either way round.
                    const bool linked = (Sees(p, a) && Sees(q, b)) || (Sees(p, b) && Sees(q, a));
                    if (!linked) continue;
                    LogicStep step = MakeStep(Technique::WWing, CellSet::Of(a) | CellSet::Of(b) | pair, xy);
                    AddEliminations(step, lost, y);
                    if (context.texts) {
                        step.text = "W-Wing: " + CellDigits(grid, a) + " and " + CellDigits(grid, b) + "; " +
                                    HouseName(h) + " has " + Digit(x) + " only in " + CellName(p) + " and " +
                                    CellName(q) + ", so both cannot be " + Digit(x) + " and one is " + Digit(y) + ": " +
                                    EliminationText(step);
                    }
                    return step;
                }
            }
        }
    }
    return std::nullopt;
}

// Of two linked cells exactly one is d, so along a chain of links the truth alternates. Colouring
// a component with two colours therefore makes all cells of one colour d and none of the other.
// Two outcomes are tried per component: a colour that contradicts itself, then outside cells that
// see both colours.
std::optional<LogicStep> Colouring(const CandidateGrid& grid, const LogicContext& context)
{
    for (int d = 1; d <= 9; ++d) {
        const CellSet& where = grid.CellsOf(d);
        // The cells of d joined to each by a house where d has only the two.
        std::array<CellSet, 81> linked{};
        CellSet in_links;
        for (int h = 0; h < 27; ++h) {
            const CellSet pair = where & HouseSet(h);
            if (pair.Count() != 2) continue;
            const int p = pair.First();
            CellSet rest = pair;
            rest.Remove(p);
            const int q = rest.First();
            // Links are stored in both directions so that the walk below can start from any cell.
            // A pair that shares two houses, such as a row and a box, may be added twice without
            // changing the sets.
            linked[static_cast<std::size_t>(p)].Add(q);
            linked[static_cast<std::size_t>(q)].Add(p);
            in_links |= pair;
        }
        CellSet seen;
        for (const int start : in_links) {
            if (seen.Has(start)) continue;
            // Two colours over the start's component, breadth first.
            CellSet colour[2];
            colour[0].Add(start);
            CellSet frontier = CellSet::Of(start);
            int side = 0;
            while (frontier.Any()) {
                CellSet next;
                for (const int cell : frontier) next |= linked[static_cast<std::size_t>(cell)];
                side ^= 1;
                // Dropping cells already coloured is what ends the loop. If links close an odd
                // ring, two linked cells get the same colour, and as they share a house the clash
                // test finds them.
                next &= ~(colour[0] | colour[1]);
                colour[side] |= next;
                frontier = next;
            }
            const CellSet component = colour[0] | colour[1];
            seen |= component;
            // A component of two is a single link. Any other place for d that sees both ends lies
            // in a second house they share, which is plain box and line interaction, not
            // colouring.
            if (component.Count() < 3) continue;
            LogicStep step = MakeStep(Technique::SimpleColouring, component, static_cast<std::uint16_t>(1u << d));
            const std::string colours =
                context.texts ? CellList(colour[0]) + " against " + CellList(colour[1]) : std::string();
            // Two cells of one colour that see each other: that colour is
            // false.
            for (int c = 0; c < 2; ++c) {
                for (const int cell : colour[c]) {
                    const CellSet clash = colour[c] & PeersOf(cell);
                    if (clash.Empty()) continue;
                    // The whole colour goes, not only the two clashing cells, because cells of one
                    // colour are true or false together.
                    AddEliminations(step, colour[c], d);
                    if (context.texts) {
                        step.text = "Simple colouring on " + Digit(d) + ": pairs of cells colour " + colours + "; " +
                                    CellName(cell) + " and " + CellName(clash.First()) +
                                    " share a colour and see each other, so that colour is not " + Digit(d) + ": " +
                                    EliminationText(step);
                    }
                    return step;
                }
            }
            // A cell that sees both colours: one of them is d.
            CellSet sees[2];
            for (int c = 0; c < 2; ++c) {
                for (const int cell : colour[c]) sees[c] |= PeersOf(cell);
            }
            // One colour is wholly d, though not known which, so a place for d that sees at least
            // one cell of each colour is ruled out either way. The two cells seen need not be
            // linked directly.
            const CellSet lost = where & sees[0] & sees[1] & ~component;
            if (lost.Empty()) continue;
            AddEliminations(step, lost, d);
            if (context.texts) {
                step.text = "Simple colouring on " + Digit(d) + ": pairs of cells colour " + colours +
                            "; one colour is " + Digit(d) + ", so cells seeing both lose it: " + EliminationText(step);
            }
            return step;
        }
    }
    return std::nullopt;
}

// Four cells at the corners of a rectangle, all reduced to the same two digits, could swap them
// without changing any row, column or box. A puzzle with one solution cannot end that way, so
// something must break the pattern. Each call looks for one type only, chosen by the technique;
// for a value other than the three types the scan finds nothing.
std::optional<LogicStep> UniqueRectangle(Technique technique, const CandidateGrid& grid, const LogicContext& context)
{
    for (int r1 = 0; r1 < 9; ++r1) {
        for (int r2 = r1 + 1; r2 < 9; ++r2) {
            for (int c1 = 0; c1 < 9; ++c1) {
                for (int c2 = c1 + 1; c2 < 9; ++c2) {
                    // Four cells in two boxes.
                    if ((r1 / 3 == r2 / 3) == (c1 / 3 == c2 / 3)) continue;
                    const int cells[4] = {CellAt(r1, c1), CellAt(r1, c2), CellAt(r2, c1), CellAt(r2, c2)};
                    // Bits 1 to 9 set, that is every digit, narrowed by each corner to the digits
                    // all four share.
                    std::uint16_t common = 0x3FE;
                    bool open = true;
                    for (const int cell : cells) {
                        open = open && grid.Value(cell) == 0;
                        common &= grid.Candidates(cell);
                    }
                    // A corner already filled cannot take part in a swap, and fewer than two
                    // shared digits leave no pair to try.
                    if (!open || DigitCount(common) < 2) continue;
                    CellSet rectangle;
                    for (const int cell : cells) rectangle.Add(cell);
                    for (int a = 1; a <= 9; ++a) {
                        for (int b = a + 1; b <= 9; ++b) {
                            const std::uint16_t ab = static_cast<std::uint16_t>(1u << a | 1u << b);
                            if ((common & ab) != ab) continue;
                            CellSet floor, roof;
                            for (const int cell : cells) {
                                // The floor is the corners with nothing but the pair; the roof is
                                // those with more digits. The size and shape of the roof decide
                                // which type can apply.
                                if (grid.Candidates(cell) == ab) {
                                    floor.Add(cell);
                                } else {
                                    roof.Add(cell);
                                }
                            }
                            LogicStep step = MakeStep(technique, rectangle, ab);
                            const std::string intro = context.texts ? "Unique rectangle on " + DigitSet(ab) + " in " +
                                                                          CellList(rectangle) + ": "
                                                                    : std::string();
                            // With three corners fixed to the pair, the fourth has to take one of
                            // its other digits, so both digits of the pair go. Both are present
                            // there, as the common mask showed.
                            if (technique == Technique::UniqueRectangle1 && floor.Count() == 3) {
                                const int cell = roof.First();
                                AddEliminations(step, CellSet::Of(cell), a);
                                AddEliminations(step, CellSet::Of(cell), b);
                                if (context.texts) {
                                    step.text = intro + "were " + CellName(cell) + " " + Digit(a) + " or " + Digit(b) +
                                                ", the four cells could swap their digits and the puzzle would have " +
                                                "two solutions: " + EliminationText(step);
                                }
                                return step;
                            }
                            if (floor.Count() != 2) continue;
                            const int p = roof.First();
                            CellSet rest = roof;
                            rest.Remove(p);
                            const int q = rest.First();
                            if (technique == Technique::UniqueRectangle2) {
                                const std::uint16_t extra = static_cast<std::uint16_t>(grid.Candidates(p) & ~ab);
                                // Both roof cells must have the pair plus the same single digit,
                                // such as {125} twice for the pair {12}. One of them is then 5.
                                // They may stand diagonally, since only cells that see both lose
                                // the digit.
                                if (DigitCount(extra) != 1 || grid.Candidates(q) != grid.Candidates(p)) continue;
                                const int c = LowestDigit(extra);
                                const CellSet lost = grid.CellsOf(c) & PeersOf(p) & PeersOf(q);
                                if (lost.Empty()) continue;
                                AddEliminations(step, lost, c);
                                if (context.texts) {
                                    step.text = intro + CellName(p) + " or " + CellName(q) + " is " + Digit(c) +
                                                ", or the four cells would hold only " + Digit(a) + " and " + Digit(b) +
                                                " and could swap them: " + EliminationText(step);
                                }
                                return step;
                            }
                            // Diagonal corners share no house, so type 4 needs the roof on one
                            // side of the rectangle.
                            if (technique != Technique::UniqueRectangle4 || !Sees(p, q)) continue;
                            // The roof's two cells share a house where one of
                            // the pair's digits goes only in them.
                            for (int h = 0; h < 27; ++h) {
                                if (!HouseSet(h).Has(p) || !HouseSet(h).Has(q)) continue;
                                for (const int u : {a, b}) {
                                    const int v = u == a ? b : a;
                                    // With u confined to the roof, one roof cell is u. Were the
                                    // other v, the floor would be forced to the opposite digits
                                    // and the swap would be possible, so v leaves both roof cells.
                                    // Roof cells in the same box also share a line, and either
                                    // house may provide the confinement.
                                    if ((grid.CellsOf(u) & HouseSet(h)) != roof) continue;
                                    AddEliminations(step, roof, v);
                                    if (context.texts) {
                                        step.text =
                                            intro + "in " + HouseName(h) + " " + Digit(u) + " goes only in " +
                                            CellName(p) + " and " + CellName(q) + ", so one of them is " + Digit(u) +
                                            "; were either " + Digit(v) +
                                            ", the four cells could swap their digits: " + EliminationText(step);
                                    }
                                    return step;
                                }
                            }
                        }
                    }
                }
            }
        }
    }
    return std::nullopt;
}

// If every empty cell had two candidates and every unplaced digit two places in each house, the
// puzzle could not have exactly one solution. One cell with a third candidate is all that prevents
// this, so it must take the digit that breaks the pattern.
std::optional<LogicStep> BugPlusOne(const CandidateGrid& grid, const LogicContext& context)
{
    int odd = -1;
    for (const int cell : grid.Unsolved()) {
        const int count = DigitCount(grid.Candidates(cell));
        if (count == 2) continue;
        // A cell with any count but two or three, or a second cell with three, ends the search.
        if (count != 3 || odd >= 0) return std::nullopt;
        odd = cell;
    }
    if (odd < 0) return std::nullopt;
    // The digit of the odd cell that has three places in each of its houses;
    // every other digit of every house has two.
    int extra = 0;
    for (int h = 0; h < 27; ++h) {
        for (int d = 1; d <= 9; ++d) {
            const int count = (grid.CellsOf(d) & HouseSet(h)).Count();
            // Zero places occur when the house already has the digit; two is the regular pattern.
            if (count == 0 || count == 2) continue;
            // A third place is accepted only in a house of the odd cell, for a candidate of that
            // cell, and for the same digit throughout. If r5c5 is {247} and 7 has three places in
            // row 5, column 5 and box 5, extra is 7; a 4 with three places as well would end the
            // search.
            if (count != 3 || !HouseSet(h).Has(odd) || !grid.Has(odd, d) || (extra != 0 && extra != d)) {
                return std::nullopt;
            }
            extra = d;
        }
    }
    if (extra == 0) return std::nullopt;
    LogicStep step = MakeStep(Technique::BugPlusOne, CellSet::Of(odd), grid.Candidates(odd));
    // Unlike the other steps here, this one places a digit and carries no eliminations.
    step.placements.push_back({static_cast<std::uint8_t>(odd), static_cast<std::uint8_t>(extra)});
    if (context.texts) {
        step.text = "BUG+1: every empty cell but " + CellName(odd) + " has two digits left; were " + CellName(odd) +
                    " not " + Digit(extra) + ", every digit would have two places in each house, and the puzzle " +
                    "would have no solution or several: " + CellName(odd) + " is " + Digit(extra);
    }
    return step;
}

} // namespace

// Other techniques give no step, so a caller cannot tell a wrong technique from a wing that is not
// there.
std::optional<LogicStep> FindWing(Technique technique, const CandidateGrid& grid, const LogicContext& context)
{
    switch (technique) {
    case Technique::XYWing: return XYWing(grid, context);
    case Technique::XYZWing: return XYZWing(grid, context);
    case Technique::WWing: return WWing(grid, context);
    default: return std::nullopt;
    }
}

std::optional<LogicStep> FindColouring(const CandidateGrid& grid, const LogicContext& context)
{
    return Colouring(grid, context);
}

std::optional<LogicStep> FindUniqueness(Technique technique, const CandidateGrid& grid, const LogicContext& context)
{
    // These deductions hold only for a puzzle with exactly one solution. Without a solution in the
    // context none is offered, since an elimination could then remove a digit that a valid
    // solution needs.
    if (context.solution == nullptr) return std::nullopt;
    if (technique == Technique::BugPlusOne) return BugPlusOne(grid, context);
    return UniqueRectangle(technique, grid, context);
}
