// SPDX-License-Identifier: GPL-3.0-or-later
#include "solver/logic_grid.h"

namespace {

// Keeps two views of the candidates in step, the digit mask of each cell and the cell set of each
// digit, and words cells, houses and digits for explanations. A grid starts with everything
// possible and is narrowed by placing or eliminating. A change to one view is mirrored in the
// other, because searches read both.
constexpr std::uint16_t AllDigits = 0x3FE;

} // namespace

CellSet SeenByAll(CellSet cells)
{
    // Starts from all 81 cells, so an empty set returns them all; a cell is not its own peer, so
    // the intersection drops every cell of the set.
    CellSet seen = CellSet::All();
    for (const int cell : cells) seen &= PeersOf(cell);
    return seen;
}

CandidateGrid::CandidateGrid()
{
    mask_.fill(AllDigits);
    for (int d = 1; d <= 9; ++d) cells_[static_cast<std::size_t>(d)] = CellSet::All();
    unsolved_ = CellSet::All();
}

CandidateGrid::CandidateGrid(const GridDigits& digits) : CandidateGrid()
{
    for (int cell = 0; cell < 81; ++cell) {
        const int d = digits[static_cast<std::size_t>(cell)];
        if (d >= 1 && d <= 9) Place(cell, d);
    }
}

void CandidateGrid::Place(int cell, int digit)
{
    const auto at = static_cast<std::size_t>(cell);
    // Each turn clears the lowest bit. The cell leaves the digits' sets before its mask is zeroed,
    // since the mask is what names those sets.
    for (std::uint16_t rest = mask_[at]; rest != 0; rest &= static_cast<std::uint16_t>(rest - 1)) {
        cells_[static_cast<std::size_t>(LowestDigit(rest))].Remove(cell);
    }
    mask_[at] = 0;
    value_[at] = static_cast<std::uint8_t>(digit);
    unsolved_.Remove(cell);
    for (const auto h : Logic.cell_house[at]) placed_[h] = static_cast<std::uint16_t>(placed_[h] | 1u << digit);
    CellSet& where = cells_[static_cast<std::size_t>(digit)];
    // Taken before the set shrinks: these are the peers whose masks still carry the digit.
    const CellSet lost = where & PeersOf(cell);
    for (const int peer : lost) mask_[static_cast<std::size_t>(peer)] &= static_cast<std::uint16_t>(~(1u << digit));
    where &= ~lost;
}

bool CandidateGrid::Eliminate(int cell, int digit)
{
    const auto at = static_cast<std::size_t>(cell);
    if ((mask_[at] >> digit & 1) == 0) return false;
    mask_[at] &= static_cast<std::uint16_t>(~(1u << digit));
    cells_[static_cast<std::size_t>(digit)].Remove(cell);
    return true;
}

// Both views are rewritten, but value_, unsolved_ and placed_ stay as they are; bits outside 1 to
// 9 are dropped.
void CandidateGrid::SetCandidates(int cell, std::uint16_t digits)
{
    const auto at = static_cast<std::size_t>(cell);
    digits &= AllDigits;
    mask_[at] = digits;
    for (int d = 1; d <= 9; ++d) {
        if ((digits >> d & 1) != 0) {
            cells_[static_cast<std::size_t>(d)].Add(cell);
        } else {
            cells_[static_cast<std::size_t>(d)].Remove(cell);
        }
    }
}

std::string CellName(int cell)
{
    return std::string{'r', static_cast<char>('1' + RowOf(cell)), 'c', static_cast<char>('1' + ColumnOf(cell))};
}

std::string HouseName(int house)
{
    // House 13 gives "column 5": 13 % 9 is 4, counted from '1'.
    const char* kind = house < 9 ? "row " : house < 18 ? "column " : "box ";
    return kind + std::string(1, static_cast<char>('1' + house % 9));
}

std::string CellList(CellSet cells)
{
    std::string text;
    const int n = cells.Count();
    int i = 0;
    for (const int cell : cells) {
        if (i > 0) text += i + 1 == n ? " and " : ", ";
        text += CellName(cell);
        ++i;
    }
    return text;
}

std::string DigitList(std::uint16_t digits)
{
    std::string text;
    const int n = DigitCount(digits);
    int i = 0;
    for (int d = 1; d <= 9; ++d) {
        if ((digits >> d & 1) == 0) continue;
        if (i > 0) text += i + 1 == n ? " and " : ", ";
        text += static_cast<char>('0' + d);
        ++i;
    }
    return text;
}

std::string DigitSet(std::uint16_t digits)
{
    std::string text = "{";
    for (int d = 1; d <= 9; ++d) {
        if ((digits >> d & 1) != 0) text += static_cast<char>('0' + d);
    }
    return text + "}";
}
