// SPDX-License-Identifier: GPL-3.0-or-later
// The fast engine: counts the solutions of a puzzle up to a limit, gives the
// first one it finds and how many guesses it took. It is independent of the
// program's own search (TSudoku::Search), whose placements are part of what
// the program reports; this one is for everything else: verdicts (none, one,
// several), hints and the making of puzzles.
//
// It keeps, for each digit and each band of three rows, the cells where the
// digit may still go (27 bits), and works them to a fixed point: in each band
// a digit must take one cell in each row and in each box, so of the nine
// thirds of rows (row x box) only those that belong to such a placement keep
// their cells (locked candidates within the band, box singles); the same in
// each stack of three columns with the thirds of columns (column singles, a
// placed digit's column left to no other band); a row with one cell left
// places the digit, which leaves that cell to no other digit; a cell with one
// digit left places it. When nothing more follows, it guesses on a cell with
// two digits, or where there is none on the cell, or the digit's row or box,
// with the fewest choices; depth first, and it stops at the limit.
//
// Time of a verdict (limit 2), measured on one core of the machine of the
// README (bench/fast_solve_bench, bench/fast_collection_bench.sh): 2 to 3 us
// for most puzzles (qqwing's, minimal ones of 20 to 26 givens); 8 us on
// average over the 1,000 of 50,000 minimal puzzles that took most guesses,
// 25 us for the worst of them; the empty grid 18 us; an unsolvable grid whose
// contradiction lies in one box 7 us. The slowest found: a random grid of
// seven givens, 10 ms (107,000 guesses before its first solution), the worst
// of 400,000 random sparse grids, where the next worst took 1.5 ms. So a
// caller on the user-interface thread passes a FastControl with a time limit
// of a millisecond and, on Stopped, hands the grid to a worker thread.
//
// Reentrant: no state outside the call, so any number of threads may solve
// at once. Builds for the baseline amd64 target; where the processor has
// BMI2 (and it is fast there) a second compiled path of the same search is
// taken, chosen once at run time.
#pragma once

#include <atomic>
#include <cstdint>

#include "solver/grid_text.h"

enum class Verdict : std::uint8_t {
    Invalid,    // a digit above 9, or one repeated in a row, column or box
    NoSolution, // the givens are consistent but nothing completes them
    Solved,     // a solution, with limit 1: whether it is the only one was not asked
    Unique,     // exactly one solution (limit 2 or more)
    Multiple,   // at least two solutions: count says how many were found, up to the limit
    Stopped,    // the control ended the search first: count and solution as far as it got
};

struct FastResult {
    Verdict verdict = Verdict::Invalid;
    int count = 0;             // solutions found, 0..limit
    GridDigits solution{};     // the first solution found; all 0 when none was
    std::uint64_t guesses = 0; // digits tried in a cell that had several left
};

// What may end a search early, looked at every 256 guesses (a few tens of
// microseconds): a flag any thread may set, and a bound in seconds of
// PreciseTime (solver/sudoku.h) from the start of the call (0: none).
struct FastControl {
    const std::atomic<bool>* stop = nullptr;
    long double time_limit = 0;
};

// givens: row-major, 0 for an empty cell, 1..9 a given; any other value is
// Invalid. limit: the count to stop at (values below 1 count as 1); 2 tells
// one solution from several.
FastResult SolveFast(const GridDigits& givens, int limit = 2, const FastControl* control = nullptr);

// The compiled paths of the search, for tests and benchmarks; SolveFast takes
// the best the processor supports. Every path gives the same result.
enum class FastPath : std::uint8_t { Baseline, Bmi2 };
inline constexpr FastPath FastPaths[] = {FastPath::Baseline, FastPath::Bmi2};
bool FastPathSupported(FastPath path);
FastPath FastPathChosen();
FastResult SolveFastOn(FastPath path, const GridDigits& givens, int limit = 2, const FastControl* control = nullptr);
