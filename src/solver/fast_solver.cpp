// SPDX-License-Identifier: GPL-3.0-or-later
#include "solver/fast_solver.h"

#include <array>
#include <cpuid.h>
#include <immintrin.h>

#include "solver/sudoku.h"

namespace {

// Cells of a band are bits 9 * row + column, rows and columns from 0.
struct FastTables {
    // Of a band's nine thirds of rows (bit row * 3 + box) that hold the
    // digit, the cells of those that belong to a placement of the digit in
    // every row and every box; 0 when there is none.
    std::uint32_t band_keep[512];
    // The same as thirds: of nine thirds of lines in a 3 x 3 (bit line * 3 +
    // block), those in a placement of one per line and block.
    std::uint16_t thirds_keep[512];
    // A row's nine cells to its three thirds that hold any.
    std::uint8_t row_thirds[512];
    // The other cells of the row, box and column of each cell of a band.
    std::uint32_t band_peers[27];
    // The three cells of a column in a band.
    std::uint32_t column[9];
};

constexpr FastTables MakeTables()
{
    FastTables t{};
    constexpr int Orders[6][3] = {{0, 1, 2}, {0, 2, 1}, {1, 0, 2}, {1, 2, 0}, {2, 0, 1}, {2, 1, 0}};
    for (int thirds = 0; thirds < 512; ++thirds) {
        std::uint32_t kept = 0;
        for (const auto& order : Orders) {
            std::uint32_t mask = 0;
            for (int r = 0; r < 3; ++r) mask |= 1u << (r * 3 + order[r]);
            if ((thirds & mask) == mask) kept |= mask;
        }
        std::uint32_t cells = 0;
        for (int k = 0; k < 9; ++k) {
            if ((kept >> k & 1) != 0) cells |= 7u << (k / 3 * 9 + k % 3 * 3);
        }
        t.band_keep[thirds] = cells;
        t.thirds_keep[thirds] = static_cast<std::uint16_t>(kept);
        std::uint8_t boxes = 0;
        for (int k = 0; k < 3; ++k) {
            if ((thirds >> (k * 3) & 7) != 0) boxes = static_cast<std::uint8_t>(boxes | 1 << k);
        }
        t.row_thirds[thirds] = boxes;
    }
    for (int j = 0; j < 27; ++j) {
        std::uint32_t peers = 0;
        for (int i = 0; i < 27; ++i) {
            if (i != j && (i / 9 == j / 9 || i % 9 == j % 9 || i % 9 / 3 == j % 9 / 3)) peers |= 1u << i;
        }
        t.band_peers[j] = peers;
    }
    for (int c = 0; c < 9; ++c) t.column[c] = 1u << c | 1u << (c + 9) | 1u << (c + 18);
    return t;
}

constexpr FastTables Tables = MakeTables();

// A digit's candidates in a band: 27 bits, bit 9 * row + column.
struct Board {
    std::uint32_t cand[27];   // [digit * 3 + band]
    std::uint32_t solved[27]; // the cells where the digit is placed
    std::uint32_t open[3];    // the cells of each band not yet solved
};

// One search: its limit and control, and what it found.
struct Run {
    int limit;
    int count = 0;
    bool stopped = false;
    std::uint64_t guesses = 0;
    const FastControl* control;
    long double started;
    Board first; // the first solution
};

[[gnu::noinline]] bool ShouldStop(const FastControl& control, long double started)
{
    if (control.stop != nullptr && control.stop->load(std::memory_order_relaxed)) return true;
    return control.time_limit > 0 && PreciseTime() - started >= control.time_limit;
}

namespace baseline {
#define FAST_SOLVER_BMI2 0
#include "solver/fast_solver_search.h"
#undef FAST_SOLVER_BMI2
} // namespace baseline

#if defined(__clang__)
#pragma clang attribute push(__attribute__((target("popcnt,bmi,bmi2"))), apply_to = function)
#else
#pragma GCC push_options
#pragma GCC target("popcnt,bmi,bmi2")
#endif
namespace bmi2 {
#define FAST_SOLVER_BMI2 1
#include "solver/fast_solver_search.h"
#undef FAST_SOLVER_BMI2
} // namespace bmi2
#if defined(__clang__)
#pragma clang attribute pop
#else
#pragma GCC pop_options
#endif

bool HasFastBmi2()
{
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) == 0 || (ebx & bit_BMI2) == 0 || (ebx & bit_BMI) == 0) {
        return false;
    }
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0 || (ecx & bit_POPCNT) == 0) return false;
    // AMD processors before Zen 3 (family 19h) run PEXT in microcode, slower
    // than the tables of the baseline path.
    unsigned vendor[3] = {};
    unsigned max_leaf = 0;
    __get_cpuid(0, &max_leaf, &vendor[0], &vendor[2], &vendor[1]);
    const bool amd = vendor[0] == 0x68747541; // "Auth"enticAMD
    if (!amd) return true;
    __get_cpuid(1, &eax, &ebx, &ecx, &edx);
    const unsigned family = (eax >> 8 & 0xF) + ((eax >> 8 & 0xF) == 0xF ? (eax >> 20 & 0xFF) : 0);
    return family >= 0x19;
}

struct CellPlace {
    std::uint8_t row, column, box, band, bit;
};

constexpr std::array<CellPlace, 81> MakePlaces()
{
    std::array<CellPlace, 81> places{};
    for (int i = 0; i < 81; ++i) {
        const int r = i / 9, c = i % 9;
        places[static_cast<std::size_t>(i)] = {static_cast<std::uint8_t>(r), static_cast<std::uint8_t>(c),
                                               static_cast<std::uint8_t>(r / 3 * 3 + c / 3),
                                               static_cast<std::uint8_t>(i / 27), static_cast<std::uint8_t>(i % 27)};
    }
    return places;
}

constexpr std::array<CellPlace, 81> Places = MakePlaces();

// Checks the givens and sets up the board: false when they break a rule.
bool Setup(const GridDigits& givens, Board& board)
{
    std::uint32_t rows[9] = {}, columns[9] = {}, boxes[9] = {};
    std::uint32_t given[27] = {}; // [digit * 3 + band]
    for (int i = 0; i < 81; ++i) {
        const unsigned v = givens[static_cast<std::size_t>(i)];
        if (v == 0) continue;
        if (v > 9) return false;
        const CellPlace& at = Places[static_cast<std::size_t>(i)];
        const std::uint32_t bit = 1u << v;
        if (((rows[at.row] | columns[at.column] | boxes[at.box]) & bit) != 0) return false;
        rows[at.row] |= bit;
        columns[at.column] |= bit;
        boxes[at.box] |= bit;
        given[(v - 1) * 3 + at.band] |= 1u << at.bit;
    }
    std::uint32_t taken[3] = {};
    for (int e = 0; e < 27; ++e) taken[e % 3] |= given[e];
    for (int d = 0; d < 9; ++d) {
        const std::uint32_t* g = given + d * 3;
        // A digit's givens take its rows and boxes in their band, and its
        // columns in every band.
        const std::uint32_t columns_taken =
            ((g[0] | g[0] >> 9 | g[0] >> 18 | g[1] | g[1] >> 9 | g[1] >> 18 | g[2] | g[2] >> 9 | g[2] >> 18) & 0x1FF) *
            0x40201u;
        for (int b = 0; b < 3; ++b) {
            std::uint32_t lost = columns_taken | taken[b];
            for (int r = 0; r < 27; r += 9) {
                if ((g[b] >> r & 0x1FF) != 0) lost |= 0x1FFu << r;
            }
            for (int k = 0; k < 9; k += 3) {
                if ((g[b] & 0x1C0E07u << k) != 0) lost |= 0x1C0E07u << k;
            }
            board.cand[d * 3 + b] = (((1u << 27) - 1) & ~lost) | g[b];
            board.solved[d * 3 + b] = g[b];
        }
    }
    for (int b = 0; b < 3; ++b) board.open[b] = ((1u << 27) - 1) & ~taken[b];
    return true;
}

template <void (*solve)(const Board&, Run&)>
FastResult SolveWith(const GridDigits& givens, int limit, const FastControl* control)
{
    FastResult result;
    Board board;
    if (!Setup(givens, board)) return result;
    Run run{limit < 1 ? 1 : limit, 0, false, 0, control, control != nullptr ? PreciseTime() : 0, {}};
    solve(board, run);
    result.count = run.count;
    result.guesses = run.guesses;
    if (run.count > 0) {
        for (int d = 0; d < 9; ++d) {
            for (int b = 0; b < 3; ++b) {
                for (std::uint32_t cells = run.first.solved[d * 3 + b]; cells != 0; cells &= cells - 1) {
                    result.solution[static_cast<std::size_t>(b * 27 + __builtin_ctz(cells))] =
                        static_cast<std::uint8_t>(d + 1);
                }
            }
        }
    }
    if (run.stopped) {
        result.verdict = Verdict::Stopped;
    } else if (run.count == 0) {
        result.verdict = Verdict::NoSolution;
    } else if (run.count >= 2) {
        result.verdict = Verdict::Multiple;
    } else {
        result.verdict = run.limit == 1 ? Verdict::Solved : Verdict::Unique;
    }
    return result;
}

using SolveFunction = FastResult (*)(const GridDigits&, int, const FastControl*);

SolveFunction FunctionOf(FastPath path)
{
    return path == FastPath::Bmi2 ? SolveWith<bmi2::Solve> : SolveWith<baseline::Solve>;
}

} // namespace

bool FastPathSupported(FastPath path)
{
    static const bool bmi2 = HasFastBmi2();
    return path == FastPath::Baseline || (path == FastPath::Bmi2 && bmi2);
}

FastPath FastPathChosen()
{
    return FastPathSupported(FastPath::Bmi2) ? FastPath::Bmi2 : FastPath::Baseline;
}

FastResult SolveFastOn(FastPath path, const GridDigits& givens, int limit, const FastControl* control)
{
    return FunctionOf(FastPathSupported(path) ? path : FastPath::Baseline)(givens, limit, control);
}

FastResult SolveFast(const GridDigits& givens, int limit, const FastControl* control)
{
    static const SolveFunction chosen = FunctionOf(FastPathChosen());
    return chosen(givens, limit, control);
}
