// SPDX-License-Identifier: GPL-3.0-or-later
// The puzzle model driven by any sequence of SetCell, ClearCell, Reset and
// Solve, against a plain array of digits. Beyond not crashing:
// - SetCell accepts exactly what the rules allow, and the model's invariants
//   hold after every operation;
// - Solve finds the same first completion, with the same number of
//   placements, as a straightforward recursive search, and leaves the model
//   as it was when there is none.
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "fuzz_check.h"
#include "model_check.h"
#include "solver/sudoku.h"

namespace {

using Digits = std::array<int, 81>;

// Cells are compared bytewise.
static_assert(std::has_unique_object_representations_v<TCell>);

// The 20 other cells of each cell's row, column and box.
FUZZ_UNTRACED const std::array<std::array<std::uint8_t, 20>, 81>& Peers()
{
    static const auto peers = [] {
        std::array<std::array<std::uint8_t, 20>, 81> table{};
        for (int cell = 0; cell < 81; ++cell) {
            const int c = cell % 9, r = cell / 9;
            int n = 0;
            for (int other = 0; other < 81; ++other) {
                const int oc = other % 9, or_ = other / 9;
                if (other != cell && (oc == c || or_ == r || (oc / 3 == c / 3 && or_ / 3 == r / 3))) {
                    table[cell][n++] = static_cast<std::uint8_t>(other);
                }
            }
        }
        return table;
    }();
    return peers;
}

FUZZ_UNTRACED bool Fits(const Digits& grid, int cell, int digit)
{
    for (const std::uint8_t peer : Peers()[cell]) {
        if (grid[peer] == digit) return false;
    }
    return true;
}

// Row-major, digits ascending: the first completion, counting every placement.
FUZZ_UNTRACED bool Search(Digits& grid, int from, std::int64_t& placements)
{
    int cell = from;
    while (cell < 81 && grid[cell] != 0) ++cell;
    if (cell == 81) return true;
    for (int d = 1; d <= 9; ++d) {
        if (Fits(grid, cell, d)) {
            grid[cell] = d;
            ++placements;
            if (Search(grid, cell + 1, placements)) return true;
            grid[cell] = 0;
        }
    }
    return false;
}

// Solving is only tried where the search is quick whatever the givens, so
// that a run measures the model rather than one slow puzzle.
constexpr int MaxEmptyToSolve = 24;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    TSudoku model;
    Digits ref{};
    std::array<bool, 81> searched{};
    for (std::size_t at = 0; at + 3 <= size; at += 3) {
        const int op = data[at] % 8;
        const int cell = data[at + 1] % 81;
        const int c = cell % 9, r = cell / 9;
        const int digit = static_cast<std::int8_t>(data[at + 2]); // also out of range, negative
        if (op <= 4) {
            const bool allowed = digit >= 1 && digit <= 9 && ref[cell] != digit && Fits(ref, cell, digit);
            const TSudoku before = model;
            FUZZ_CHECK(model.SetCell(c, r, digit) == allowed);
            if (!allowed) {
                // A refusal changes nothing at all.
                FUZZ_CHECK(std::memcmp(model.Cells.data(), before.Cells.data(), sizeof model.Cells) == 0);
                FUZZ_CHECK(model.RowFree == before.RowFree && model.ColFree == before.ColFree &&
                           model.BoxFree == before.BoxFree);
                continue;
            }
            ref[cell] = digit;
            searched[cell] = false;
        } else if (op == 5) {
            model.ClearCell(c, r);
            ref[cell] = 0;
            searched[cell] = false;
        } else if (op == 6) {
            model.Reset();
            ref = {};
            searched = {};
        } else {
            int empty = 0;
            for (const int v : ref) empty += v == 0;
            if (empty > MaxEmptyToSolve && empty != 81) continue;
            Digits want = ref;
            std::int64_t placements = 0;
            const bool solvable = Search(want, 0, placements);
            const TSudoku before = model;
            FUZZ_CHECK(model.Solve() == solvable);
            FUZZ_CHECK(model.SetCount == placements);
            if (solvable) {
                for (int i = 0; i < 81; ++i) {
                    if (ref[i] == 0) searched[i] = true;
                }
                ref = want;
            } else {
                // Every placement taken back: cells and masks as before.
                FUZZ_CHECK(std::memcmp(model.Cells.data(), before.Cells.data(), sizeof model.Cells) == 0);
                FUZZ_CHECK(model.RowFree == before.RowFree && model.ColFree == before.ColFree &&
                           model.BoxFree == before.BoxFree);
            }
        }
        for (int i = 0; i < 81; ++i) {
            FUZZ_CHECK(model.GetCell(i % 9, i / 9) == ref[i]);
        }
        CheckModel(model, &searched);
    }
    return 0;
}
