// SPDX-License-Identifier: GPL-3.0-or-later
// The puzzle: 81 cells and, for every row, column and box, the digits still
// free there, and the backtracking search that completes it (how the search
// is made fast is told in sudoku.cpp).
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>

// Digit d (1..9) is bit d; entry 0 is the full mask of all nine digits.
inline constexpr std::array<std::uint16_t, 10> DigitMask = {0x3FE,  0x0002, 0x0004, 0x0008, 0x0010,
                                                            0x0020, 0x0040, 0x0080, 0x0100, 0x0200};

inline constexpr std::uint16_t FullMask = DigitMask[0];

struct TCell {
    std::uint8_t Value;       // 0 empty, 1..9 the digit held
    std::uint8_t Row;         // 1..9, 1 = top
    std::uint8_t Col;         // 1..9, 1 = left
    std::uint8_t Box;         // 1..9, row-major
    std::uint16_t Candidates; // lacks the bit of a digit placed through SetCell
};

// Seconds from an arbitrary origin, on a monotonic clock unless a harness
// has put its own clock in place.
long double PreciseTime();

// A harness that runs the program on a simulated clock measures the search on
// that clock too, so that its runs repeat; an empty function puts the
// monotonic clock back. Set it while no search runs. The program sets it
// only through the platform's installed services (platform::ServicesScope);
// the solver's own tests call it directly.
void SetPreciseTimeSource(std::function<long double()> source);

// The work of every search this process has finished, for such a clock.
struct SearchWork {
    std::int64_t searches = 0;
    std::int64_t placements = 0;
};
SearchWork SearchWorkDone();

// What may end a search before it is complete: a flag that any thread may
// set, and a bound on its duration in seconds of PreciseTime (0: none). The
// search looks at both every 65,536 placements, a fraction of a millisecond.
// With `solutions` 2 the search goes on past the first solution to tell a
// puzzle with one solution from one with more; the grid still ends on the
// first.
struct SearchControl {
    const std::atomic<bool>* stop = nullptr;
    long double time_limit = 0;
    int solutions = 1;
};

enum class SearchEnd : std::uint8_t { Solved, NoSolution, Stopped };

class TSudoku {
public:
    TSudoku();

    // Empties every cell and frees every digit; keeps Row, Col, Box and the
    // figures of the last search.
    void Reset();

    // Places digit (1..9) at (column, row) when the rules allow; false and no
    // change otherwise. The digit the cell already holds is always refused.
    bool SetCell(int column, int row, int digit);
    void ClearCell(int column, int row);
    std::uint8_t GetCell(int column, int row) const;

    // Completes the puzzle by a row-major depth-first search with digits in
    // ascending order. False when no completion exists; the cells are then as
    // before. Counts placements in SetCount and its duration in ElapsedTime.
    bool Solve() { return Search({}) == SearchEnd::Solved; }

    // The same search under a control. Stopped leaves the cells as before,
    // with the placements made so far in SetCount and the time spent in
    // ElapsedTime.
    SearchEnd Search(const SearchControl& control);

    std::array<TCell, 81> Cells;
    long double ElapsedTime = 0;             // start time during Solve, duration after
    int Solutions = 0;                       // of the last search: 0, 1, or 2 for two or more when counted on
    std::int64_t SetCount = 0;               // a long search passes 2^31 placements in under a minute
    std::array<TCell*, 82> EmptyCells{};     // positions 1..n; 0 unused
    std::array<std::uint16_t, 10> RowFree{}; // indexed by TCell::Row
    std::array<std::uint16_t, 10> ColFree{}; // indexed by TCell::Col
    std::array<std::uint16_t, 10> BoxFree{}; // indexed by TCell::Box

private:
    TCell& At(int column, int row) { return Cells[row * 9 + column]; }
    const TCell& At(int column, int row) const { return Cells[row * 9 + column]; }
    void Take(TCell& cell, std::uint8_t digit);
    void Free(TCell& cell, std::uint8_t digit);
};
