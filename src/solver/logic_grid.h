// SPDX-License-Identifier: GPL-3.0-or-later
// The logic engine's working grid: for each cell its digit or the digits it
// may still take, and for each digit the cells where it may still go (a set
// of 81 bits), kept in step. Cells are numbered 0 to 80 row by row; houses 0
// to 8 are the rows, 9 to 17 the columns, 18 to 26 the boxes; digits are 1 to
// 9, and a set of digits has bit d for digit d, as DigitMask.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "solver/grid_text.h"

// The bits set in a word, without the processor's instruction (the baseline
// amd64 target has none, and the compiler's fallback is a call).
constexpr int BitCount(std::uint64_t x)
{
    x = x - ((x >> 1) & 0x5555555555555555u);
    x = (x & 0x3333333333333333u) + ((x >> 2) & 0x3333333333333333u);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
    return static_cast<int>((x * 0x0101010101010101u) >> 56);
}

// A set of cells: bit i of the 128 for cell i.
struct CellSet {
    std::uint64_t lo = 0; // cells 0..63
    std::uint64_t hi = 0; // cells 64..80 as bits 0..16

    static constexpr std::uint64_t HiMask = (std::uint64_t{1} << 17) - 1;

    static constexpr CellSet Of(int cell)
    {
        CellSet s;
        s.Add(cell);
        return s;
    }
    static constexpr CellSet All() { return {~std::uint64_t{0}, HiMask}; }

    constexpr bool Has(int cell) const { return cell < 64 ? (lo >> cell & 1) != 0 : (hi >> (cell - 64) & 1) != 0; }
    constexpr void Add(int cell)
    {
        if (cell < 64) {
            lo |= std::uint64_t{1} << cell;
        } else {
            hi |= std::uint64_t{1} << (cell - 64);
        }
    }
    constexpr void Remove(int cell)
    {
        if (cell < 64) {
            lo &= ~(std::uint64_t{1} << cell);
        } else {
            hi &= ~(std::uint64_t{1} << (cell - 64));
        }
    }
    constexpr bool Empty() const { return (lo | hi) == 0; }
    constexpr bool Any() const { return (lo | hi) != 0; }
    constexpr int Count() const { return BitCount(lo) + BitCount(hi); }
    // The lowest cell; the set must not be empty.
    constexpr int First() const { return lo != 0 ? __builtin_ctzll(lo) : 64 + __builtin_ctzll(hi); }

    constexpr CellSet operator&(CellSet o) const { return {lo & o.lo, hi & o.hi}; }
    constexpr CellSet operator|(CellSet o) const { return {lo | o.lo, hi | o.hi}; }
    constexpr CellSet operator^(CellSet o) const { return {lo ^ o.lo, hi ^ o.hi}; }
    constexpr CellSet operator~() const { return {~lo, ~hi & HiMask}; }
    constexpr CellSet& operator&=(CellSet o)
    {
        lo &= o.lo;
        hi &= o.hi;
        return *this;
    }
    constexpr CellSet& operator|=(CellSet o)
    {
        lo |= o.lo;
        hi |= o.hi;
        return *this;
    }
    constexpr bool operator==(const CellSet&) const = default;

    // Iteration over the cells, lowest first.
    struct Iterator {
        std::uint64_t lo, hi;
        constexpr int operator*() const { return lo != 0 ? __builtin_ctzll(lo) : 64 + __builtin_ctzll(hi); }
        constexpr Iterator& operator++()
        {
            if (lo != 0) {
                lo &= lo - 1;
            } else {
                hi &= hi - 1;
            }
            return *this;
        }
        constexpr bool operator!=(const Iterator& o) const { return lo != o.lo || hi != o.hi; }
    };
    constexpr Iterator begin() const { return {lo, hi}; }
    constexpr Iterator end() const { return {0, 0}; }
};

constexpr int RowOf(int cell)
{
    return cell / 9;
}
constexpr int ColumnOf(int cell)
{
    return cell % 9;
}
constexpr int BoxOf(int cell)
{
    return cell / 27 * 3 + cell % 9 / 3;
}
constexpr int CellAt(int row, int column)
{
    return row * 9 + column;
}

// The cells of the houses and the peers of each cell.
struct LogicTables {
    std::array<std::array<std::uint8_t, 9>, 27> house_cells{}; // in reading order
    std::array<CellSet, 27> house{};
    std::array<CellSet, 81> peers{};                          // the 20 other cells of its row, column and box
    std::array<std::array<std::uint8_t, 3>, 81> cell_house{}; // its row, column and box
};

constexpr LogicTables MakeLogicTables()
{
    LogicTables t;
    for (int cell = 0; cell < 81; ++cell) {
        const int houses[3] = {RowOf(cell), 9 + ColumnOf(cell), 18 + BoxOf(cell)};
        for (int k = 0; k < 3; ++k) {
            t.cell_house[static_cast<std::size_t>(cell)][static_cast<std::size_t>(k)] =
                static_cast<std::uint8_t>(houses[k]);
            t.house[static_cast<std::size_t>(houses[k])].Add(cell);
        }
    }
    for (int h = 0; h < 27; ++h) {
        int k = 0;
        for (const int cell : t.house[static_cast<std::size_t>(h)]) {
            t.house_cells[static_cast<std::size_t>(h)][static_cast<std::size_t>(k++)] = static_cast<std::uint8_t>(cell);
        }
    }
    for (int cell = 0; cell < 81; ++cell) {
        CellSet peers;
        for (const auto h : t.cell_house[static_cast<std::size_t>(cell)]) peers |= t.house[h];
        peers.Remove(cell);
        t.peers[static_cast<std::size_t>(cell)] = peers;
    }
    return t;
}

inline constexpr LogicTables Logic = MakeLogicTables();

inline const CellSet& HouseSet(int house)
{
    return Logic.house[static_cast<std::size_t>(house)];
}
inline const CellSet& PeersOf(int cell)
{
    return Logic.peers[static_cast<std::size_t>(cell)];
}
inline int HouseCell(int house, int k)
{
    return Logic.house_cells[static_cast<std::size_t>(house)][static_cast<std::size_t>(k)];
}
inline bool Sees(int a, int b)
{
    return PeersOf(a).Has(b);
}
// The cells that see every cell of the set (none of the set's own).
CellSet SeenByAll(CellSet cells);

struct DigitCounts {
    std::array<std::uint8_t, 1024> of{};
};
constexpr DigitCounts MakeDigitCounts()
{
    DigitCounts t;
    for (int m = 0; m < 1024; ++m)
        t.of[static_cast<std::size_t>(m)] = static_cast<std::uint8_t>(BitCount(static_cast<std::uint64_t>(m)));
    return t;
}
inline constexpr DigitCounts DigitCountTable = MakeDigitCounts();

// The digits of a set (bits 0 to 9).
inline int DigitCount(std::uint16_t digits)
{
    return DigitCountTable.of[digits & 0x3FFu];
}
inline int LowestDigit(std::uint16_t digits)
{
    return __builtin_ctz(digits);
}

class CandidateGrid {
public:
    // Every cell empty, every digit possible everywhere.
    CandidateGrid();
    // The digits placed, their peers without them. The digits must break no
    // rule (the callers check them with the fast engine first).
    explicit CandidateGrid(const GridDigits& digits);

    int Value(int cell) const { return value_[static_cast<std::size_t>(cell)]; }
    std::uint16_t Candidates(int cell) const { return mask_[static_cast<std::size_t>(cell)]; }
    bool Has(int cell, int digit) const { return (mask_[static_cast<std::size_t>(cell)] >> digit & 1) != 0; }
    // The cells where the digit may still go (none that holds a digit).
    const CellSet& CellsOf(int digit) const { return cells_[static_cast<std::size_t>(digit)]; }
    const CellSet& Unsolved() const { return unsolved_; }
    bool Solved() const { return unsolved_.Empty(); }
    // Whether the digit is placed somewhere in the house.
    bool Placed(int house, int digit) const { return (placed_[static_cast<std::size_t>(house)] >> digit & 1) != 0; }

    // Puts the digit in the cell; the cell's peers lose it.
    void Place(int cell, int digit);
    // Takes the digit from the cell's candidates; false when it had none.
    bool Eliminate(int cell, int digit);
    // For fixtures: the cell's candidates become exactly these.
    void SetCandidates(int cell, std::uint16_t digits);

    GridDigits Digits() const { return value_; }

private:
    GridDigits value_{};
    std::array<std::uint16_t, 81> mask_{};
    std::array<CellSet, 10> cells_{}; // [digit]
    std::array<std::uint16_t, 27> placed_{};
    CellSet unsolved_;
};

// Texts of the explanations: "r2c3", "row 2", "column 3", "box 5".
std::string CellName(int cell);
std::string HouseName(int house);
// "r1c2, r1c7 and r5c7"; "3 and 7"; "{37}".
std::string CellList(CellSet cells);
std::string DigitList(std::uint16_t digits);
std::string DigitSet(std::uint16_t digits);
