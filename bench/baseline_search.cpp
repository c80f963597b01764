// SPDX-License-Identifier: GPL-3.0-or-later
// The search as the program ran it until it was reshaped row by row: one
// empty cell after the other, the row, column and box masks reached through
// pointers. Kept unchanged, as the measure the benchmark compares with; the
// priority raising and the work accounting are left out, as they cost
// nothing per placement.
#include "baseline_search.h"

#include <bit>

namespace {

// One empty cell of the search, pointing straight at the three masks that
// decide it (an empty cell's own candidates are always full).
struct SearchSlot {
    std::uint16_t* row;
    std::uint16_t* col;
    std::uint16_t* box;
    std::uint8_t* value;
};

constexpr std::int64_t StopCheckMask = (std::int64_t{1} << 16) - 1;

bool StopWanted(const SearchControl& control, long double started)
{
    if (control.stop && control.stop->load(std::memory_order_relaxed)) {
        return true;
    }
    return control.time_limit > 0 && PreciseTime() - started >= control.time_limit;
}

} // namespace

SearchEnd BaselineSearch(TSudoku& sudoku, const SearchControl& control)
{
    sudoku.SetCount = 0;
    sudoku.ElapsedTime = PreciseTime();

    std::array<SearchSlot, 82> slots; // positions 1..n, like sudoku.EmptyCells
    int n = 0;
    for (TCell& cell : sudoku.Cells) {
        if (cell.Value == 0) {
            ++n;
            sudoku.EmptyCells[n] = &cell;
            slots[n] = {&sudoku.RowFree[cell.Row], &sudoku.ColFree[cell.Col], &sudoku.BoxFree[cell.Box], &cell.Value};
        }
    }

    // The trial digit t stands for the mask of digits t..9: one AND with the
    // free masks and a count of trailing zeros take the smallest fitting
    // digit, exactly as trying them one by one would.
    const auto undo = [&](int k) {
        SearchSlot& back = slots[k];
        const auto bit = static_cast<std::uint16_t>(1u << *back.value);
        *back.value = 0;
        *back.row |= bit;
        *back.col |= bit;
        *back.box |= bit;
        return bit;
    };
    const int wanted = control.solutions > 1 ? control.solutions : 1;
    int found = 0;
    std::array<std::uint8_t, 82> first{}; // the first solution, while counting on
    std::int64_t placements = 0;
    SearchEnd end = SearchEnd::Solved;
    int i = 1;
    std::uint16_t from = FullMask; // digits t..9
    while (true) {
        if (i > n) {
            ++found;
            if (found >= wanted || n == 0) break;
            // Counting on: the search goes on as if the last cell had no
            // further digit.
            if (found == 1) {
                for (int k = 1; k <= n; ++k) first[k] = *slots[k].value;
            }
        } else {
            SearchSlot& slot = slots[i];
            const unsigned fits = *slot.row & *slot.col & *slot.box & from;
            if (fits != 0) {
                const unsigned digit = static_cast<unsigned>(std::countr_zero(fits));
                const auto keep = static_cast<std::uint16_t>(~(1u << digit));
                ++placements;
                *slot.value = static_cast<std::uint8_t>(digit);
                *slot.row &= keep;
                *slot.col &= keep;
                *slot.box &= keep;
                ++i;
                from = FullMask;
                if ((placements & StopCheckMask) == 0 && i <= n && StopWanted(control, sudoku.ElapsedTime)) {
                    end = SearchEnd::Stopped;
                    break;
                }
                continue;
            }
            if (i == 1) {
                end = found > 0 ? SearchEnd::Solved : SearchEnd::NoSolution;
                break;
            }
        }
        --i;
        const std::uint16_t bit = undo(i);
        from = static_cast<std::uint16_t>(FullMask & ~((bit << 1) - 1)); // digits v+1..9
    }
    if (end == SearchEnd::Stopped || (end == SearchEnd::Solved && found > 1) || (found == 1 && wanted > 1)) {
        // Back to the puzzle as it was given...
        for (int k = i - 1; k >= 1; --k) undo(k);
        // ...and on to the first solution when counting went past it.
        if (end == SearchEnd::Solved) {
            for (int k = 1; k <= n; ++k) {
                SearchSlot& slot = slots[k];
                const auto keep = static_cast<std::uint16_t>(~(1u << first[k]));
                *slot.value = first[k];
                *slot.row &= keep;
                *slot.col &= keep;
                *slot.box &= keep;
            }
        }
    }
    sudoku.Solutions = end == SearchEnd::Stopped ? 0 : found;
    sudoku.SetCount = placements;
    sudoku.ElapsedTime = PreciseTime() - sudoku.ElapsedTime;
    return end;
}
