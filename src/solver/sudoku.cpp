// SPDX-License-Identifier: GPL-3.0-or-later
#include "solver/sudoku.h"

#include <atomic>
#include <bit>
#include <cstring>
#include <ctime>
#include <limits>
#include <utility>
#include <vector>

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

// The search fills the empty cells in reading order, digits in ascending
// order, and counts every digit it places: that order and that count are
// what the program reports, so no placement may be skipped or added. What is
// shaped for speed is the cost of each one:
// - A row at a time. While a row is being filled only the row's own digits
//   change: what its column and box leave a cell stays as it is (a cell of
//   the same row and box is kept apart by the row already). So a cell's
//   candidates are one AND of a mask worked out for the row with the digits
//   the row still lacks, kept in a register. The masks are worked out three
//   cells at a time, as the search first gets there: a row that fails in
//   its first box, as the rows under a box with a digit that can go nowhere
//   do, never works out the others.
// - Each row finds the columns and boxes it works with in a level of its
//   own. A finished row writes the next row's level from its own, four
//   16-bit masks to a 64-bit word, and the rows below are searched; its own
//   level is as it was, so nothing is taken back.
// - The next cell's candidates are worked out as a digit is placed. When
//   there are none, the placement is counted and the next digit tried at
//   once, without the step forward and back: about a third of all
//   placements end so. A row's last cell looks so at the next row's first
//   empty cell: a next row that would fail before placing anything is not
//   entered. Where a box has a digit that can go nowhere, nearly every
//   completion of the rows above its last empty cell ends so, and entering
//   that row would cost more than all the placements above it.
// - What lies below a row depends only on the columns and the band's boxes
//   as the row finds them, and the same ones come back by other paths (two
//   rows trading digits in the same columns). A long search remembers the
//   placements below a row that found nothing, and counts them at once when
//   the row is reached that way again (RowMemory).
// The control is looked at every 65,536 placements, except after the one
// that completes the grid, as the search always has; placements counted at
// once pass their multiples of 65,536 as if made one by one, each with its
// look.
class RowByRowSearch {
public:
    RowByRowSearch(const TSudoku& sudoku, const SearchControl& control, long double started)
        : control_(control), started_(started), wanted_(control.solutions > 1 ? control.solutions : 1)
    {
        Level givens{};
        for (int i = 0; i < 9; ++i) {
            givens.cols[i] = sudoku.ColFree[i + 1];
            givens.boxes[BoxLane(i)] = sudoku.BoxFree[i + 1];
        }
        levels_.fill(givens);
        for (int r = 0; r < 9; ++r) {
            RowCells& row = rows_[r];
            row.lacks = sudoku.RowFree[r + 1];
            for (int c = 0; c < 9; ++c) {
                if (sudoku.Cells[r * 9 + c].Value == 0) {
                    row.col[row.count] = static_cast<std::uint8_t>(c);
                    row.box[row.count] = static_cast<std::uint8_t>(BoxLane(c / 3 + (r / 3) * 3));
                    ++row.count;
                    if (first_row_ < 0) first_row_ = r;
                    last_row_ = r;
                }
            }
        }
        for (int r = 0; r < 9; ++r) {
            RowCells& row = rows_[r];
            row.ahead.fill(NoColumn);
            int next = r + 1;
            while (next < 9 && rows_[next].count == 0) ++next;
            row.next = static_cast<std::uint8_t>(next);
            if (next == 9) continue;
            // The columns of this row whose digits the next row's first
            // empty cell cannot take: its own, and in the same band its box's.
            const int column = rows_[next].col[0];
            int a = 0;
            for (int k = 0; k < row.count; ++k) {
                const int c = row.col[k];
                if (c == column || (next / 3 == r / 3 && c / 3 == column / 3)) {
                    row.ahead[a++] = static_cast<std::uint8_t>(c);
                }
            }
        }
    }

    SearchEnd Run()
    {
        const Outcome outcome = EnterRow<0>();
        if (outcome == Outcome::Stopped) return SearchEnd::Stopped;
        return found_ > 0 ? SearchEnd::Solved : SearchEnd::NoSolution;
    }

    std::int64_t Placements() const { return placements_; }
    int Found() const { return found_; }

    // The first solution's digit at the k-th empty cell of row r (0..8).
    std::uint8_t SolutionDigit(int r, int k) const
    {
        const auto& solution = wanted_ > 1 ? first_ : placed_;
        return static_cast<std::uint8_t>(std::countr_zero(unsigned{solution[r][rows_[r].col[k]]}));
    }

    int EmptyCount(int r) const { return rows_[r].count; }
    int EmptyColumn(int r, int k) const { return rows_[r].col[k]; }

private:
    enum class Outcome : std::uint8_t { Failed, Done, Stopped };

    using Masks = std::array<std::uint16_t, 9>;

    // Masks of nine digits in 16-bit lanes, four to a 64-bit word, so that
    // the next row's columns and boxes are written a word at a time.
    using Lanes = std::array<std::uint16_t, 12>;

    static constexpr int NoColumn = 9; // a lane that stays 0

    // The lane of box b (0..8): a band's boxes share a word.
    static constexpr int BoxLane(int b) { return b / 3 * 4 + b % 3; }

    static std::uint64_t Word(const Lanes& lanes, int w)
    {
        std::uint64_t word;
        std::memcpy(&word, &lanes[w * 4], sizeof word);
        return word;
    }

    static void SetWord(Lanes& lanes, int w, std::uint64_t word) { std::memcpy(&lanes[w * 4], &word, sizeof word); }

    // The digits still free in each column and box as a row finds them.
    struct Level {
        Lanes cols{};
        Lanes boxes{};
    };

    struct RowCells {
        int count = 0;                       // empty cells, left to right:
        std::array<std::uint8_t, 9> col{};   // their columns
        std::array<std::uint8_t, 9> box{};   // and the lanes of their boxes
        std::uint16_t lacks = 0;             // the digits the givens leave the row
        std::uint8_t next = 9;               // the next row with an empty cell, 9 for none
        std::array<std::uint8_t, 3> ahead{}; // columns of this row's digits that row's first cannot take
    };

    static constexpr std::int64_t LookMask = (std::int64_t{1} << 16) - 1;

    // The row number is a template parameter: each row's loop is its own
    // code, with its own branches for the processor to learn.
    template <int R> Outcome EnterRow()
    {
        if constexpr (R == 9) {
            ++found_;
            if (found_ >= wanted_) return Outcome::Done;
            // Counting on: the first solution is kept, and the search goes on
            // as if the last cell had no further digit.
            if (found_ == 1) first_ = placed_;
            return Outcome::Failed;
        } else {
            if (rows_[R].count == 0) return EnterRow<R + 1>();
            if (!memory_[R].Worth()) return SearchRow<R>();
            return SearchRowOnce<R>();
        }
    }

    // SearchRow, or the placements it made when it last found the columns
    // and boxes as they are now and nothing below.
    template <int R> Outcome SearchRowOnce()
    {
        const Level& level = levels_[R];
        std::uint64_t key_low = 0, key_high = R + 1;
        for (int c = 0; c < 7; ++c) key_low = key_low << 9 | level.cols[c] >> 1;
        for (int c = 7; c < 9; ++c) key_high = key_high << 9 | level.cols[c] >> 1;
        for (int b = R / 3 * 4; b < R / 3 * 4 + 3; ++b) key_high = key_high << 9 | level.boxes[b] >> 1;
        const std::uint64_t hash = key_low * 0x9E3779B97F4A7C15ull ^ key_high * 0xC2B2AE3D27D4EB4Full;
        KnownRow& known = known_[(hash ^ hash >> 32) & (known_.size() - 1)];
        if (known.key_low == key_low && known.key_high == key_high) {
            memory_[R].spared += known.placements;
            return Count(known.placements) ? Outcome::Failed : Outcome::Stopped;
        }
        const std::int64_t placements_before = placements_;
        const int found_before = found_;
        const Outcome outcome = SearchRow<R>();
        if (outcome == Outcome::Failed && found_ == found_before) {
            known = {key_low, key_high, placements_ - placements_before};
        }
        return outcome;
    }

    template <int R> [[gnu::noinline]] Outcome SearchRow()
    {
        const RowCells& row = rows_[R];
        const Level& level = levels_[R];
        const int last = row.count - 1;
        Masks fit; // what column and box leave each cell, three cells at a time
        Fit(row, level, fit, 0);
        int edge = last < 2 ? last : 2; // fit[k + 1] is known while k < edge
        // What the next row's first empty cell may take, before this row's
        // digits; never 0 after the last row, which has no next.
        unsigned ahead = FullMask;
        if (row.next < 9) {
            const RowCells& next = rows_[row.next];
            ahead = level.cols[next.col[0]] & level.boxes[next.box[0]] & next.lacks;
        }
        Lanes& placed = placed_[R]; // the digit bit in each column
        Masks digits;               // and at each cell
        Masks untried;              // the digits left to try there
        unsigned lacks = row.lacks;
        unsigned candidates = fit[0] & lacks;
        std::int64_t placements = placements_;
        int k = 0;
        while (true) {
            if (candidates == 0) {
                if (k == 0) break;
                --k;
                lacks ^= digits[k];
                candidates = untried[k];
                continue;
            }
            const unsigned digit = candidates & (0u - candidates);
            candidates ^= digit;
            if ((++placements & LookMask) == 0 && !(R == last_row_ && k == last)) [[unlikely]] {
                if (Look()) {
                    placements_ = placements;
                    return Outcome::Stopped;
                }
            }
            if (k >= edge) [[unlikely]] {
                if (k == last) {
                    placed[row.col[k]] = static_cast<std::uint16_t>(digit);
                    // A next row that could place nothing is a dead end too.
                    if ((ahead & ~(placed[row.ahead[0]] | placed[row.ahead[1]] | placed[row.ahead[2]])) == 0) continue;
                    Take<R>();
                    placements_ = placements;
                    const Outcome below = EnterRow<R + 1>();
                    placements = placements_;
                    if (below != Outcome::Failed) return below;
                    continue;
                }
                Fit(row, level, fit, edge + 1);
                edge = last < edge + 3 ? last : edge + 3;
            }
            const unsigned next = fit[k + 1] & lacks & ~digit;
            if (next == 0) continue; // a dead end, counted and left at once
            untried[k] = static_cast<std::uint16_t>(candidates);
            digits[k] = static_cast<std::uint16_t>(digit);
            placed[row.col[k]] = static_cast<std::uint16_t>(digit);
            lacks ^= digit;
            ++k;
            candidates = next;
        }
        placements_ = placements;
        return Outcome::Failed;
    }

    // What column and box leave cells j..j+2 of a row (j 0, 3 or 6; cells
    // past the row's last are read as in column 0 and never used).
    static void Fit(const RowCells& row, const Level& level, Masks& fit, int j)
    {
        fit[j] = level.cols[row.col[j]] & level.boxes[row.box[j]];
        fit[j + 1] = level.cols[row.col[j + 1]] & level.boxes[row.box[j + 1]];
        fit[j + 2] = level.cols[row.col[j + 2]] & level.boxes[row.box[j + 2]];
    }

    // Writes the next row's level: this row's, less the digits it placed.
    template <int R> void Take()
    {
        const Level& from = levels_[R];
        Level& to = levels_[rows_[R].next];
        const Lanes& placed = placed_[R];
        const std::uint64_t p0 = Word(placed, 0), p1 = Word(placed, 1), p2 = Word(placed, 2);
        SetWord(to.cols, 0, Word(from.cols, 0) ^ p0);
        SetWord(to.cols, 1, Word(from.cols, 1) ^ p1);
        SetWord(to.cols, 2, Word(from.cols, 2) ^ p2);
        SetWord(to.boxes, 0, Word(from.boxes, 0));
        SetWord(to.boxes, 1, Word(from.boxes, 1));
        SetWord(to.boxes, 2, Word(from.boxes, 2));
        constexpr int band = R / 3 * 4;
        to.boxes[band] ^= placed[0] | placed[1] | placed[2];
        to.boxes[band + 1] ^= placed[3] | placed[4] | placed[5];
        to.boxes[band + 2] ^= placed[6] | placed[7] | placed[8];
    }

    // Counts placements known from before, with a look at the control at
    // each multiple of 65,536 passed, as if they were made one by one (none
    // of them completed the grid). False when the search is to stop: the
    // count is then that multiple.
    bool Count(std::int64_t placements)
    {
        const std::int64_t end = placements_ + placements;
        for (std::int64_t look = (placements_ | LookMask) + 1; look <= end; look += LookMask + 1) {
            if (Look()) {
                placements_ = look;
                return false;
            }
        }
        placements_ = end;
        return true;
    }

    // True when the search is to stop. A search that comes to its first
    // look is a long one: from then on it remembers rows.
    [[gnu::noinline]] bool Look()
    {
        if (known_.empty()) {
            known_.resize(KnownRows);
            for (int r = first_row_ + 1; r < 9; ++r) memory_[r] = {0, Judged, true};
        }
        if (control_.stop && control_.stop->load(std::memory_order_relaxed)) return true;
        return control_.time_limit > 0 && PreciseTime() - started_ >= control_.time_limit;
    }

    // A row that found nothing below it: the columns and boxes it found (and
    // its number, so never all 0) and its placements with those below.
    struct KnownRow {
        std::uint64_t key_low = 0;
        std::uint64_t key_high = 0;
        std::int64_t placements = 0;
    };
    // 3 MiB, a slot per key; a newer row takes an older one's place.
    static constexpr std::size_t KnownRows = std::size_t{1} << 17;

    // Remembering costs a look into a table too big for the nearest caches
    // and pays only where rows come back with much below them. Each row is
    // judged over 16,384 arrivals by the placements its hits spared; one not
    // worth it is searched plainly for 2^18 arrivals, then judged again. The
    // first row is never reached twice, and no row is remembered before the
    // search is known to be long (its first look).
    static constexpr std::int32_t Judged = 16384;
    static constexpr std::int32_t Plain = 1 << 18;
    struct RowMemory {
        std::int64_t spared = 0;
        std::int32_t left = std::numeric_limits<std::int32_t>::max(); // arrivals to the next judgement
        bool worth = false;

        bool Worth()
        {
            if (--left == 0) [[unlikely]] {
                worth = !worth || spared >= 16 * std::int64_t{Judged};
                left = worth ? Judged : Plain;
                spared = 0;
            }
            return worth;
        }
    };

    const SearchControl& control_;
    const long double started_;
    const int wanted_;
    int found_ = 0;
    int first_row_ = -1;
    int last_row_ = -1;
    std::int64_t placements_ = 0;
    std::array<RowCells, 9> rows_{};
    std::array<Level, 10> levels_{}; // as each row finds them; 9 after the last
    std::array<Lanes, 9> placed_{};
    std::array<Lanes, 9> first_{}; // while counting on
    std::vector<KnownRow> known_;
    std::array<RowMemory, 9> memory_{};
};

} // namespace

SearchEnd TSudoku::Search(const SearchControl& control)
{
    SetCount = 0;
    SearchPriority priority; // raised now, back to normal on every return
    ElapsedTime = PreciseTime();

    int n = 0;
    for (TCell& cell : Cells) {
        if (cell.Value == 0) EmptyCells[++n] = &cell;
    }
    // The search works on its own copy: the cells change only when it is
    // solved, to the first solution.
    RowByRowSearch search(*this, control, ElapsedTime);
    const SearchEnd end = search.Run();
    if (end == SearchEnd::Solved) {
        for (int r = 0; r < 9; ++r) {
            for (int k = 0; k < search.EmptyCount(r); ++k) {
                // As placed by the search: the masks lose the digit, the
                // cell's own candidates stay as they are.
                TCell& cell = At(search.EmptyColumn(r, k), r);
                cell.Value = search.SolutionDigit(r, k);
                const auto keep = static_cast<std::uint16_t>(~DigitMask[cell.Value]);
                RowFree[cell.Row] &= keep;
                ColFree[cell.Col] &= keep;
                BoxFree[cell.Box] &= keep;
            }
        }
    }
    Solutions = end == SearchEnd::Stopped ? 0 : search.Found();
    SetCount = search.Placements();
    searches_done.fetch_add(1, std::memory_order_relaxed);
    placements_done.fetch_add(SetCount, std::memory_order_relaxed);
    ElapsedTime = PreciseTime() - ElapsedTime;
    return end;
}
