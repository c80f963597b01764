// SPDX-License-Identifier: GPL-3.0-or-later
#include "solver/sudoku.h"

#include <atomic>
#include <bit>
#include <ctime>
#include <utility>

#include "solver/search_priority.h"

namespace {

std::function<long double()>& TimeSource()
{
    static std::function<long double()> source;
    return source;
}

std::atomic<std::int64_t> searches_done{0};
std::atomic<std::int64_t> placements_done{0};

} // namespace

void SetPreciseTimeSource(std::function<long double()> source)
{
    TimeSource() = std::move(source);
}

SearchWork SearchWorkDone()
{
    return {searches_done.load(std::memory_order_relaxed), placements_done.load(std::memory_order_relaxed)};
}

long double PreciseTime()
{
    if (const auto& source = TimeSource()) {
        return source();
    }
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long double>(now.tv_sec) + static_cast<long double>(now.tv_nsec) / 1e9L;
}

TSudoku::TSudoku()
{
    for (int r = 0; r < 9; ++r) {
        for (int c = 0; c < 9; ++c) {
            TCell& cell = At(c, r);
            cell.Row = static_cast<std::uint8_t>(r + 1);
            cell.Col = static_cast<std::uint8_t>(c + 1);
            cell.Box = static_cast<std::uint8_t>(c / 3 + (r / 3) * 3 + 1);
        }
    }
    Reset();
}

void TSudoku::Reset()
{
    for (TCell& cell : Cells) {
        cell.Value = 0;
        cell.Candidates = FullMask;
    }
    for (int i = 1; i <= 9; ++i) {
        RowFree[i] = ColFree[i] = BoxFree[i] = FullMask;
    }
}

void TSudoku::Take(TCell& cell, std::uint8_t digit)
{
    const auto keep = static_cast<std::uint16_t>(~DigitMask[digit]);
    cell.Candidates &= keep;
    RowFree[cell.Row] &= keep;
    ColFree[cell.Col] &= keep;
    BoxFree[cell.Box] &= keep;
}

void TSudoku::Free(TCell& cell, std::uint8_t digit)
{
    const std::uint16_t bit = DigitMask[digit];
    cell.Candidates |= bit;
    RowFree[cell.Row] |= bit;
    ColFree[cell.Col] |= bit;
    BoxFree[cell.Box] |= bit;
}

bool TSudoku::SetCell(int column, int row, int digit)
{
    if (digit < 1 || digit > 9) {
        return false;
    }
    TCell& cell = At(column, row);
    // Tested before the cell is emptied, so the digit it holds is refused:
    // its bit is taken in the cell's own row.
    if ((RowFree[cell.Row] & cell.Candidates & ColFree[cell.Col] & BoxFree[cell.Box] & DigitMask[digit]) == 0) {
        return false;
    }
    if (cell.Value != 0) {
        Free(cell, cell.Value);
    }
    cell.Value = static_cast<std::uint8_t>(digit);
    Take(cell, cell.Value);
    return true;
}

void TSudoku::ClearCell(int column, int row)
{
    TCell& cell = At(column, row);
    if (cell.Value == 0) {
        return;
    }
    Free(cell, cell.Value);
    cell.Value = 0;
}

std::uint8_t TSudoku::GetCell(int column, int row) const
{
    return At(column, row).Value;
}

namespace {

// One empty cell of the search, pointing straight at the three masks that
// decide it (an empty cell's own candidates are always full).
struct SearchSlot {
    std::uint16_t* row;
    std::uint16_t* col;
    std::uint16_t* box;
    std::uint8_t* value;
};

} // namespace

namespace {

constexpr std::int64_t StopCheckMask = (std::int64_t{1} << 16) - 1;

bool StopWanted(const SearchControl& control, long double started)
{
    if (control.stop && control.stop->load(std::memory_order_relaxed)) {
        return true;
    }
    return control.time_limit > 0 && PreciseTime() - started >= control.time_limit;
}

} // namespace

SearchEnd TSudoku::Search(const SearchControl& control)
{
    SetCount = 0;
    SearchPriority priority; // raised now, back to normal on every return
    ElapsedTime = PreciseTime();

    std::array<SearchSlot, 82> slots; // positions 1..n, like EmptyCells
    int n = 0;
    for (TCell& cell : Cells) {
        if (cell.Value == 0) {
            ++n;
            EmptyCells[n] = &cell;
            slots[n] = {&RowFree[cell.Row], &ColFree[cell.Col], &BoxFree[cell.Box], &cell.Value};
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
                if ((placements & StopCheckMask) == 0 && i <= n && StopWanted(control, ElapsedTime)) {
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
    Solutions = end == SearchEnd::Stopped ? 0 : found;
    SetCount = placements;
    searches_done.fetch_add(1, std::memory_order_relaxed);
    placements_done.fetch_add(placements, std::memory_order_relaxed);
    ElapsedTime = PreciseTime() - ElapsedTime;
    return end;
}
