// SPDX-License-Identifier: GPL-3.0-or-later
// Fish (X-Wing, Swordfish, Jellyfish, plain and finned) and the patterns of
// one digit built on pairs of cells: Skyscraper, 2-String Kite, Empty
// Rectangle.
#include "solver/logic_techniques.h"

namespace {

// Rows (houses 0..8) or columns (9..17) by their index 0..8.
int LineHouse(bool rows, int line)
{
    return rows ? line : 9 + line;
}

// The lines of a mask (bit i for line i): "rows 2 and 7".
std::string LinesText(bool rows, std::uint16_t lines)
{
    std::string numbers;
    const int n = DigitCount(lines);
    int k = 0;
    for (int i = 0; i < 9; ++i) {
        if ((lines >> i & 1) == 0) continue;
        // k numbers are written so far, so " and " goes only before the last: with n = 3 the text
        // grows as "1", "1, 4", "1, 4 and 8".
        if (k > 0) numbers += k + 1 == n ? " and " : ", ";
        numbers += static_cast<char>('1' + i);
        ++k;
    }
    return std::string(rows ? (n == 1 ? "row " : "rows ") : (n == 1 ? "column " : "columns ")) + numbers;
}

// Callers pass `rows` for the base lines and `!rows` for the cover lines, so one helper gives both
// sides of a fish.
CellSet LinesCells(bool rows, std::uint16_t lines)
{
    CellSet cells;
    for (int i = 0; i < 9; ++i) {
        if ((lines >> i & 1) != 0) cells |= HouseSet(LineHouse(rows, i));
    }
    return cells;
}

// The lines (columns when `rows`, else rows) that the cells touch.
std::uint16_t CrossLines(CellSet cells, bool rows)
{
    // Bit i stands for cross line i, so the masks of several lines can be joined with | and
    // counted with DigitCount.
    std::uint16_t lines = 0;
    for (const int cell : cells)
        lines = static_cast<std::uint16_t>(lines | 1u << (rows ? ColumnOf(cell) : RowOf(cell)));
    return lines;
}

// Every n but 2 and 3 gets the last name; Fish is called with 2, 3 or 4 only.
const char* FishName(int n)
{
    return n == 2 ? "X-Wing" : n == 3 ? "Swordfish" : "Jellyfish";
}

// A digit's fish of one orientation: the base lines are rows (columns when
// not `rows`), and line[i] is the mask of the cross lines where the digit
// may go in base line i.
struct FishSearch {
    // The grid and context are held by reference, so a search must not outlive the call that made
    // it.
    const CandidateGrid& grid;
    const LogicContext& context;
    Technique technique;
    int n;
    bool finned;
    int digit;
    bool rows;
    std::uint16_t line[9];
    // Set just before Basic or Finned returns true, so it holds a step whenever Combine does.
    std::optional<LogicStep> found;

    // Every choice of n base lines from `from` on whose cross lines number
    // at most `most`, until one gives a step.
    bool Combine(int from, int left, std::uint16_t base, std::uint16_t cover, int most)
    {
        // All n base lines are chosen; a false here sends the loops above on to the next choice.
        if (left == 0) return finned ? Finned(base, cover) : Basic(base, cover);
        for (int i = from; i <= 9 - left; ++i) {
            // The argument needs the digit to go somewhere in each base line, so a line without a
            // candidate cannot be one.
            if (line[i] == 0) continue;
            const std::uint16_t next = static_cast<std::uint16_t>(cover | line[i]);
            // Further lines can only add cross lines, never drop one, so a choice already over
            // `most` is given up here without losing a fish.
            if (DigitCount(next) > most) continue;
            if (Combine(i + 1, left - 1, static_cast<std::uint16_t>(base | 1u << i), next, most)) return true;
        }
        return false;
    }

    LogicStep Make(std::uint16_t base, CellSet lost) const
    {
        // The pattern shown is the digit's candidates in the base lines, fins included, since a
        // fin is a base candidate too.
        LogicStep step =
            MakeStep(technique, grid.CellsOf(digit) & LinesCells(rows, base), static_cast<std::uint16_t>(1u << digit));
        AddEliminations(step, lost, digit);
        return step;
    }

    bool Basic(std::uint16_t base, std::uint16_t cover)
    {
        // Combine has already kept the cover to at most n, so this turns away only a cover of
        // fewer lines, where n base lines could not each have a cross line of their own.
        if (DigitCount(cover) != n) return false;
        // The n base lines need n different cross lines for their digits, which uses up the whole
        // cover. If rows 2 and 7 both have the digit only in columns 3 and 8, those two columns
        // get it from these rows, and their other cells lose it.
        const CellSet lost = grid.CellsOf(digit) & LinesCells(!rows, cover) & ~LinesCells(rows, base);
        if (lost.Empty()) return false;
        LogicStep step = Make(base, lost);
        if (context.texts) {
            const char d = static_cast<char>('0' + digit);
            step.text = std::string(FishName(n)) + " on " + d + " in " + LinesText(rows, base) + ", " +
                        LinesText(!rows, cover) + ": " + d + " leaves the other cells of " + LinesText(!rows, cover);
        }
        found = std::move(step);
        return true;
    }

    // The fins: the base's candidates outside the cover lines, all in one
    // box; the cells of the cover in that box, outside the base, lose the
    // digit whether a fin holds it or not.
    bool Finned(std::uint16_t base, std::uint16_t cover)
    {
        // A cover of n lines or fewer leaves no candidate over to be a fin; that is the plain
        // fish, searched for by its own technique.
        if (DigitCount(cover) <= n) return false;
        // The cross lines of each block of three base lines, in the base and
        // outside it.
        std::uint16_t in_base[3] = {0, 0, 0}, off_base[3] = {0, 0, 0};
        // Sorting the lines by block lets the loops below test a box with masks alone, and build
        // cell sets only once a fish is certain.
        for (int i = 0; i < 9; ++i) {
            std::uint16_t& to = (base >> i & 1) != 0 ? in_base[i / 3] : off_base[i / 3];
            to = static_cast<std::uint16_t>(to | line[i]);
        }
        for (int cross_block = 0; cross_block < 3; ++cross_block) {
            // The three cross lines through the box: block 1 gives bits 3 to 5.
            const auto cross_lines = static_cast<std::uint16_t>(7u << (3 * cross_block));
            // Candidates outside the box cannot be fins, so the cross lines outside this block
            // must all be cover lines, and there is room for n at most.
            if (DigitCount(static_cast<std::uint16_t>(cover & ~cross_lines)) > n) continue;
            for (int base_block = 0; base_block < 3; ++base_block) {
                // A box that no base line crosses can hold no fin.
                if (((base >> (3 * base_block)) & 7) == 0) continue;
                // Outside the box the base lies on the body's lines.
                std::uint16_t body = static_cast<std::uint16_t>(in_base[base_block] & ~cross_lines);
                // In the other blocks every base candidate lies outside the box, so all their
                // cross lines belong to the body, those through the box's own block too.
                for (int k = 0; k < 3; ++k) {
                    if (k != base_block) body = static_cast<std::uint16_t>(body | in_base[k]);
                }
                // How many cover lines are still to be chosen among the box's. Take n = 2 with row
                // index 0 in columns 0 and 6, and row index 4 in columns 0, 6 and 7. For the box
                // of rows 3 to 5 and columns 6 to 8 the body is {0, 6}, so nothing is missing, and
                // column 7 holds the fin.
                const int missing = n - DigitCount(body);
                // The body alone needs more than n lines. In the same example the box of rows 3 to
                // 5 and columns 0 to 2 has the body {0, 6, 7}, which gives -1.
                if (missing < 0) continue;
                const auto extra = static_cast<std::uint16_t>(cross_lines & ~body);
                if (DigitCount(extra) < missing) continue;
                // Boxes are numbered along the rows, so the block of rows counts threefold: base
                // block 1 with cross block 2 is box 5 when the base is rows, and box 7 when it is
                // columns.
                const int b = rows ? base_block * 3 + cross_block : cross_block * 3 + base_block;
                const bool hit = ChooseBits(extra, missing, [&](std::uint16_t added) {
                    // The body is always part of the cover, so any base candidate left outside
                    // these lines must lie in the box.
                    const auto lines = static_cast<std::uint16_t>(body | added);
                    // Fins, and a cell of the box outside the base to take.
                    if ((in_base[base_block] & ~lines) == 0 || (off_base[base_block] & lines & cross_lines) == 0) {
                        return false;
                    }
                    // Boxes are houses 18 to 26, after the rows and columns.
                    const CellSet box = HouseSet(18 + b);
                    const CellSet base_cells = LinesCells(rows, base);
                    const CellSet fins = grid.CellsOf(digit) & base_cells & ~LinesCells(!rows, lines);
                    // If a fin holds the digit, the box has it already; if none does, the plain
                    // fish stands and the cover lines lose it outside the base. Only cells in both
                    // the box and a cover line lose it either way. The test above has made sure
                    // there is at least one.
                    const CellSet lost = grid.CellsOf(digit) & LinesCells(!rows, lines) & box & ~base_cells;
                    LogicStep step = Make(base, lost);
                    if (context.texts) {
                        const char d = static_cast<char>('0' + digit);
                        step.text = "Finned " + std::string(FishName(n)) + " on " + d + " in " + LinesText(rows, base) +
                                    ", " + LinesText(!rows, lines) + ", " + (fins.Count() == 1 ? "fin " : "fins ") +
                                    CellList(fins) + ": fin or not, " + d + " leaves the cells of " +
                                    LinesText(!rows, lines) + " in " + HouseName(18 + b) + " outside the base";
                    }
                    found = std::move(step);
                    return true;
                });
                if (hit) return true;
            }
        }
        return false;
    }
};

// Tries the digits in ascending order, rows as base before columns, and returns the first fish
// that takes something out. Each orientation gets a fresh FishSearch whose line masks must be
// filled before Combine runs, because Combine reads nothing else to choose the base.
std::optional<LogicStep> Fish(Technique technique, int n, bool finned, const CandidateGrid& grid,
                              const LogicContext& context)
{
    for (int d = 1; d <= 9; ++d) {
        for (const bool rows : {true, false}) {
            FishSearch search{grid, context, technique, n, finned, d, rows, {}, std::nullopt};
            for (int i = 0; i < 9; ++i)
                search.line[i] = CrossLines(grid.CellsOf(d) & HouseSet(LineHouse(rows, i)), rows);
            // Fins lie in one box, on at most three more cross lines.
            if (search.Combine(0, n, 0, 0, finned ? n + 3 : n)) return std::move(search.found);
        }
    }
    return std::nullopt;
}

// The two cells of a house where the digit goes, when there are exactly two.
bool PairIn(const CandidateGrid& grid, int house, int digit, int& a, int& b)
{
    // a and b are written only when the house has exactly two places, so callers may use them only
    // after true. With two places, one being false makes the other true, which the three patterns
    // below rest on.
    const CellSet cells = grid.CellsOf(digit) & HouseSet(house);
    if (cells.Count() != 2) return false;
    a = cells.First();
    CellSet rest = cells;
    rest.Remove(a);
    b = rest.First();
    return true;
}

// Looks for two parallel lines with two places each for the digit, where one end of each shares a
// cross line. Those two ends cannot both be true, so at least one of the other two ends is, and
// cells that see both of these lose the digit.
std::optional<LogicStep> Skyscraper(const CandidateGrid& grid, const LogicContext& context)
{
    for (int d = 1; d <= 9; ++d) {
        for (const bool rows : {true, false}) {
            for (int i = 0; i < 9; ++i) {
                int a1 = 0, a2 = 0;
                if (!PairIn(grid, LineHouse(rows, i), d, a1, a2)) continue;
                // Starting after i takes each pair of lines once; swapping the two would give the
                // same pattern.
                for (int j = i + 1; j < 9; ++j) {
                    int b1 = 0, b2 = 0;
                    if (!PairIn(grid, LineHouse(rows, j), d, b1, b2)) continue;
                    const auto cross = [&](int cell) { return rows ? ColumnOf(cell) : RowOf(cell); };
                    // The ends that share a cross line, and the two others.
                    for (int k = 0; k < 4; ++k) {
                        // The two halves of k pick an end in each line: k = 0 pairs a1 with b1, 1
                        // pairs a1 with b2, 2 pairs a2 with b1 and 3 pairs a2 with b2.
                        const int base_a = k < 2 ? a1 : a2, top_a = k < 2 ? a2 : a1;
                        const int base_b = k % 2 == 0 ? b1 : b2, top_b = k % 2 == 0 ? b2 : b1;
                        // If the tops shared a cross line as well, the four cells would be an
                        // X-Wing, which has its own search.
                        if (cross(base_a) != cross(base_b) || cross(top_a) == cross(top_b)) continue;
                        CellSet lost = grid.CellsOf(d) & PeersOf(top_a) & PeersOf(top_b);
                        if (lost.Empty()) continue;
                        CellSet pattern = CellSet::Of(a1) | CellSet::Of(a2) | CellSet::Of(b1) | CellSet::Of(b2);
                        LogicStep step = MakeStep(Technique::Skyscraper, pattern, static_cast<std::uint16_t>(1u << d));
                        AddEliminations(step, lost, d);
                        if (context.texts) {
                            const char digit = static_cast<char>('0' + d);
                            // The shared cross line is a column when the base lines are rows, so
                            // its house number needs 9 added only then.
                            step.text =
                                std::string("Skyscraper on ") + digit + ": " +
                                LinesText(rows, static_cast<std::uint16_t>(1u << i | 1u << j)) + " hold it only in " +
                                CellName(a1) + ", " + CellName(a2) + " and " + CellName(b1) + ", " + CellName(b2) +
                                "; " + CellName(base_a) + " and " + CellName(base_b) + " share " +
                                HouseName(rows ? 9 + cross(base_a) : cross(base_a)) + ", so " + CellName(top_a) +
                                " or " + CellName(top_b) + " is " + digit + ": " + EliminationText(step);
                        }
                        return step;
                    }
                }
            }
        }
    }
    return std::nullopt;
}

// Joins a row and a column that each have two places for the digit through a box holding one end
// of both. The two near ends cannot both be true, so at least one far end is, and cells that see
// both far ends lose the digit.
std::optional<LogicStep> TwoStringKite(const CandidateGrid& grid, const LogicContext& context)
{
    for (int d = 1; d <= 9; ++d) {
        for (int r = 0; r < 9; ++r) {
            int r1 = 0, r2 = 0;
            if (!PairIn(grid, r, d, r1, r2)) continue;
            for (int c = 0; c < 9; ++c) {
                int c1 = 0, c2 = 0;
                if (!PairIn(grid, 9 + c, d, c1, c2)) continue;
                for (int k = 0; k < 4; ++k) {
                    // As in the skyscraper, k runs through the four ways to choose a near end in
                    // the row and one in the column.
                    const int row_near = k < 2 ? r1 : r2, row_far = k < 2 ? r2 : r1;
                    const int column_near = k % 2 == 0 ? c1 : c2, column_far = k % 2 == 0 ? c2 : c1;
                    const CellSet pattern = CellSet::Of(row_near) | CellSet::Of(row_far) | CellSet::Of(column_near) |
                                            CellSet::Of(column_far);
                    // A cell shared by the row's pair and the column's makes the union smaller
                    // than four. Then the near ends, or a near and a far end, could be one cell,
                    // and the argument from two cells in a box would not hold.
                    if (pattern.Count() != 4 || BoxOf(row_near) != BoxOf(column_near)) continue;
                    const CellSet lost = grid.CellsOf(d) & PeersOf(row_far) & PeersOf(column_far) & ~pattern;
                    if (lost.Empty()) continue;
                    LogicStep step = MakeStep(Technique::TwoStringKite, pattern, static_cast<std::uint16_t>(1u << d));
                    AddEliminations(step, lost, d);
                    if (context.texts) {
                        const char digit = static_cast<char>('0' + d);
                        step.text = std::string("2-String Kite on ") + digit + ": " + HouseName(r) + " has " + digit +
                                    " only in " + CellName(r1) + " and " + CellName(r2) + ", " + HouseName(9 + c) +
                                    " only in " + CellName(c1) + " and " + CellName(c2) + "; " + CellName(row_near) +
                                    " and " + CellName(column_near) + " share " + HouseName(18 + BoxOf(row_near)) +
                                    ", so " + CellName(row_far) + " or " + CellName(column_far) + " is " + digit +
                                    ": " + EliminationText(step);
                    }
                    return step;
                }
            }
        }
    }
    return std::nullopt;
}

// Uses a box whose candidates for the digit all lie in one row and one column, with a line outside
// the box that has just two places for it. Unlike the other two patterns, a match takes the digit
// from a single cell.
std::optional<LogicStep> EmptyRectangle(const CandidateGrid& grid, const LogicContext& context)
{
    for (int d = 1; d <= 9; ++d) {
        const CellSet& where = grid.CellsOf(d);
        for (int b = 0; b < 9; ++b) {
            const CellSet in_box = where & HouseSet(18 + b);
            if (in_box.Count() < 2) continue;
            // Box 5 gives band 1 and stack 2, so its rows are 3 to 5 and its columns 6 to 8.
            const int band = b / 3, stack = b % 3;
            for (int row = band * 3; row < band * 3 + 3; ++row) {
                for (int column = stack * 3; column < stack * 3 + 3; ++column) {
                    const CellSet cross = HouseSet(row) | HouseSet(9 + column);
                    // Every candidate must lie on the cross, with at least one off the row and one
                    // off the column. Were they all in one line, the box would tie the digit to
                    // that line by itself and the cross would add nothing.
                    if ((in_box & ~cross).Any() || (in_box & ~HouseSet(row)).Empty() ||
                        (in_box & ~HouseSet(9 + column)).Empty()) {
                        continue;
                    }
                    // A pair of cells on d in a line crossing the box's row
                    // (or column) outside the box: its far end's line meets
                    // the box's column (row) in the cell that loses d.
                    for (const bool by_column : {true, false}) {
                        for (int line = 0; line < 9; ++line) {
                            // A line through the box's own stack or band could have its near cell
                            // inside the box, where it is no link to the outside.
                            if (by_column ? line / 3 == stack : line / 3 == band) continue;
                            int p = 0, q = 0;
                            if (!PairIn(grid, by_column ? 9 + line : line, d, p, q)) continue;
                            // The near cell is where the pair's line meets the box's row, or its
                            // column when the line is a row. Only there does a digit placed in the
                            // box's arm rule out one end of the pair.
                            const int near_cell = by_column ? CellAt(row, line) : CellAt(line, column);
                            if (p != near_cell && q != near_cell) continue;
                            const int far_cell = p == near_cell ? q : p;
                            // Here the far cell's line would run back through the box, and the
                            // target would be a cell of the box itself.
                            if (by_column ? RowOf(far_cell) / 3 == band : ColumnOf(far_cell) / 3 == stack) continue;
                            const int target =
                                by_column ? CellAt(RowOf(far_cell), column) : CellAt(row, ColumnOf(far_cell));
                            // Without the digit in the target there is nothing to take out, so the
                            // search goes on to other lines and crosses.
                            if (!grid.Has(target, d)) continue;
                            LogicStep step =
                                MakeStep(Technique::EmptyRectangle, in_box | CellSet::Of(p) | CellSet::Of(q),
                                         static_cast<std::uint16_t>(1u << d));
                            AddEliminations(step, CellSet::Of(target), d);
                            if (context.texts) {
                                const char digit = static_cast<char>('0' + d);
                                step.text = std::string("Empty Rectangle on ") + digit + " in " + HouseName(18 + b) +
                                            ": its " + digit + "s lie in " + HouseName(row) + " and " +
                                            HouseName(9 + column) + "; " + HouseName(by_column ? 9 + line : line) +
                                            " has " + digit + " only in " + CellName(near_cell) + " and " +
                                            CellName(far_cell) + ", so " + CellName(target) + " loses " + digit;
                            }
                            return step;
                        }
                    }
                }
            }
        }
    }
    return std::nullopt;
}

} // namespace

// Turns the technique into the size and kind of fish to search for. A finned technique does not
// fall back to the plain one, and a technique that is no fish gives no step.
std::optional<LogicStep> FindFish(Technique technique, const CandidateGrid& grid, const LogicContext& context)
{
    switch (technique) {
    case Technique::XWing: return Fish(technique, 2, false, grid, context);
    case Technique::Swordfish: return Fish(technique, 3, false, grid, context);
    case Technique::Jellyfish: return Fish(technique, 4, false, grid, context);
    case Technique::FinnedXWing: return Fish(technique, 2, true, grid, context);
    case Technique::FinnedSwordfish: return Fish(technique, 3, true, grid, context);
    case Technique::FinnedJellyfish: return Fish(technique, 4, true, grid, context);
    default: return std::nullopt;
    }
}

// Picks the search for one of the three pair patterns; any other technique gives no step, the same
// result as a search that finds nothing.
std::optional<LogicStep> FindSingleDigit(Technique technique, const CandidateGrid& grid, const LogicContext& context)
{
    switch (technique) {
    case Technique::Skyscraper: return Skyscraper(grid, context);
    case Technique::TwoStringKite: return TwoStringKite(grid, context);
    case Technique::EmptyRectangle: return EmptyRectangle(grid, context);
    default: return std::nullopt;
    }
}
