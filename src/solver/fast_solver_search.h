// SPDX-License-Identifier: GPL-3.0-or-later
// The search of the fast engine, included by fast_solver.cpp once for each
// compiled path, inside that path's namespace and instruction set. It uses
// compiler builtins and plain arrays only: an inline function of a library
// header compiled here for a wider instruction set could be the copy the
// linker keeps for the baseline path too.
// No include guard: included once per path.

[[gnu::always_inline]] inline int Lowest(std::uint32_t bits)
{
    return __builtin_ctz(bits);
}

// Which of the nine thirds of rows (row * 3 + box) hold a candidate.
[[gnu::always_inline]] inline std::uint32_t ThirdsOf(std::uint32_t cells)
{
#if FAST_SOLVER_BMI2
    return _pext_u32(cells | cells >> 1 | cells >> 2, 0x1249249u);
#else
    return std::uint32_t{Tables.row_thirds[cells & 0x1FF]} | std::uint32_t{Tables.row_thirds[cells >> 9 & 0x1FF]} << 3 |
           std::uint32_t{Tables.row_thirds[cells >> 18]} << 6;
#endif
}

// The columns of a band that hold a candidate.
[[gnu::always_inline]] inline std::uint32_t Fold(std::uint32_t cells)
{
    return (cells | cells >> 9 | cells >> 18) & 0x1FF;
}

// Of the columns that hold the digit in each band (bit 9 * band + column),
// those in a placement of the digit in every band, column and stack; 0 when
// a stack has none.
[[gnu::always_inline]] inline std::uint32_t KeptColumns(std::uint32_t columns)
{
    std::uint32_t kept = 0;
    bool none = false;
    for (int stack = 0; stack < 3; ++stack) {
#if FAST_SOLVER_BMI2
        const std::uint32_t mask = 0x40201u * (7u << (3 * stack));
        const std::uint32_t k = Tables.thirds_keep[_pext_u32(columns, mask)];
        kept |= _pdep_u32(k, mask);
#else
        const std::uint32_t c = columns >> (3 * stack);
        const std::uint32_t k = Tables.thirds_keep[(c & 7) | (c >> 6 & 0x38) | (c >> 12 & 0x1C0)];
        kept |= ((k & 7) | (k & 0x38) << 6 | (k & 0x1C0) << 12) << (3 * stack);
#endif
        none |= k == 0;
    }
    return none ? 0 : kept;
}

// Places digit d at cell j of band b: the rest of its row, box and column in
// the band lose the digit; the cell itself is solved, with what follows, when
// the digit is looked at next.
[[gnu::always_inline]] inline void Assign(Board& s, int d, int b, int j, std::uint32_t& dirty)
{
    s.cand[d * 3 + b] &= ~Tables.band_peers[j];
    dirty |= 1u << d;
}

// A row of the band with a single cell left: each such cell.
[[gnu::always_inline]] inline std::uint32_t SingleRows(std::uint32_t v)
{
    std::uint32_t single = 0;
    for (int r = 0; r < 27; r += 9) {
        const std::uint32_t row = v >> r & 0x1FF;
        if ((row & (row - 1)) == 0) single |= row << r;
    }
    return single;
}

// Works the board to a fixed point from the digits in `dirty` (bit d). False
// on a contradiction: a digit with no placement in a band or a stack, or a
// cell with no digit.
bool Propagate(Board& s, std::uint32_t dirty)
{
    for (;;) {
        std::uint32_t fresh[3] = {0, 0, 0}; // the cells solved in this round
        while (dirty != 0) {
            const int d = Lowest(dirty);
            dirty &= dirty - 1;
            std::uint32_t* cand = s.cand + d * 3;
            const std::uint32_t* solved = s.solved + d * 3;
            // Cells another digit has solved in this round are dropped here.
            std::uint32_t v0 = cand[0] & (s.open[0] | solved[0]);
            std::uint32_t v1 = cand[1] & (s.open[1] | solved[1]);
            std::uint32_t v2 = cand[2] & (s.open[2] | solved[2]);
            for (;;) {
                // In each band, of the nine thirds of rows (row * 3 + box),
                // only those in a placement of the digit in every row and
                // every box keep their cells.
                const std::uint32_t k0 = Tables.band_keep[ThirdsOf(v0)];
                const std::uint32_t k1 = Tables.band_keep[ThirdsOf(v1)];
                const std::uint32_t k2 = Tables.band_keep[ThirdsOf(v2)];
                if (k0 == 0 || k1 == 0 || k2 == 0) return false;
                v0 &= k0;
                v1 &= k1;
                v2 &= k2;
                // The same in the stacks, with the thirds of columns: a
                // column the digit has taken in one band is so left to no
                // other.
                const std::uint32_t kept = KeptColumns(Fold(v0) | Fold(v1) << 9 | Fold(v2) << 18);
                if (kept == 0) return false;
                const std::uint32_t n0 = v0 & (kept & 0x1FF) * 0x40201u;
                const std::uint32_t n1 = v1 & (kept >> 9 & 0x1FF) * 0x40201u;
                const std::uint32_t n2 = v2 & (kept >> 18) * 0x40201u;
                if (n0 == v0 && n1 == v1 && n2 == v2) break;
                v0 = n0;
                v1 = n1;
                v2 = n2;
            }
            cand[0] = v0;
            cand[1] = v1;
            cand[2] = v2;
            // A row with a single cell left that is still open: placed there.
            const std::uint32_t p0 = SingleRows(v0) & s.open[0];
            const std::uint32_t p1 = SingleRows(v1) & s.open[1];
            const std::uint32_t p2 = SingleRows(v2) & s.open[2];
            s.open[0] &= ~p0;
            s.open[1] &= ~p1;
            s.open[2] &= ~p2;
            s.solved[d * 3] |= p0;
            s.solved[d * 3 + 1] |= p1;
            s.solved[d * 3 + 2] |= p2;
            fresh[0] |= p0;
            fresh[1] |= p1;
            fresh[2] |= p2;
        }
        // The cells solved leave the other digits; a cell with one digit
        // left takes it; a cell with none is a dead end.
        for (int b = 0; b < 3; ++b) {
            const std::uint32_t open = s.open[b];
            const std::uint32_t gone = fresh[b];
            std::uint32_t ones = 0, twos = 0;
            for (int d = 0; d < 9; ++d) {
                const std::uint32_t before = s.cand[d * 3 + b];
                const std::uint32_t after = before & ~(gone & ~s.solved[d * 3 + b]);
                s.cand[d * 3 + b] = after;
                dirty |= std::uint32_t{before != after} << d;
                twos |= ones & after;
                ones |= after;
            }
            if ((open & ~ones) != 0) return false;
            std::uint32_t singles = open & ~twos;
            while (singles != 0) {
                const int j = Lowest(singles);
                singles &= singles - 1;
                for (int d = 0; d < 9; ++d) {
                    if ((s.cand[d * 3 + b] >> j & 1) != 0) {
                        Assign(s, d, b, j, dirty);
                        break;
                    }
                }
            }
        }
        if (dirty == 0) return true;
    }
}

// The placements a guess tries, one after the other: the digits of a cell,
// or the cells of a digit in a row, column or box.
struct Guess {
    int count = 0;
    std::uint8_t digit[9];
    std::uint8_t band[9];
    std::uint8_t cell[9];
};

// Where no cell has two digits, a digit's row or box may have fewer cells
// than any cell has digits: a search that took only cells could spend long
// away from the few cells where a digit has nowhere to go. The guess stays
// empty where no such house has fewer than `fewer`.
[[gnu::noinline]] void ChooseHouse(const Board& s, int fewer, Guess& guess)
{
    // A digit's row or box: the cells where it may go.
    int house_best = 10, house_digit = 0;
    std::uint32_t house_cells[3] = {0, 0, 0};
    for (int d = 0; d < 9; ++d) {
        const std::uint32_t* cand = s.cand + d * 3;
        const std::uint32_t* solved = s.solved + d * 3;
        for (int b = 0; b < 3; ++b) {
            for (int r = 0; r < 27; r += 9) {
                const std::uint32_t row = 0x1FFu << r;
                if ((solved[b] & row) != 0) continue;
                const int n = __builtin_popcount(cand[b] & row);
                if (n < house_best) {
                    house_best = n;
                    house_digit = d;
                    house_cells[0] = house_cells[1] = house_cells[2] = 0;
                    house_cells[b] = cand[b] & row;
                }
            }
            for (int k = 0; k < 9; k += 3) {
                const std::uint32_t box = 0x1C0E07u << k;
                if ((solved[b] & box) != 0) continue;
                const int n = __builtin_popcount(cand[b] & box);
                if (n < house_best) {
                    house_best = n;
                    house_digit = d;
                    house_cells[0] = house_cells[1] = house_cells[2] = 0;
                    house_cells[b] = cand[b] & box;
                }
            }
        }
    }
    guess.count = 0;
    if (house_best < fewer) {
        for (int b = 0; b < 3; ++b) {
            for (std::uint32_t cells = house_cells[b]; cells != 0; cells &= cells - 1) {
                guess.digit[guess.count] = static_cast<std::uint8_t>(house_digit);
                guess.band[guess.count] = static_cast<std::uint8_t>(b);
                guess.cell[guess.count] = static_cast<std::uint8_t>(Lowest(cells));
                ++guess.count;
            }
        }
    }
}

// The guess with the fewest placements: a cell with two digits where there
// is one, else the cell, or the digit's row or box, with the fewest.
[[gnu::always_inline]] inline void Choose(const Board& s, Guess& guess)
{
    int best = 10, best_band = 0, best_cell = 0;
    for (int b = 0; b < 3 && best > 2; ++b) {
        for (std::uint32_t open = s.open[b]; open != 0; open &= open - 1) {
            const int j = Lowest(open);
            int n = 0;
            for (int d = 0; d < 9; ++d) n += s.cand[d * 3 + b] >> j & 1;
            if (n < best) {
                best = n;
                best_band = b;
                best_cell = j;
                if (n == 2) break;
            }
        }
    }
    if (best > 2) {
        ChooseHouse(s, best, guess);
        if (guess.count != 0) return;
    }
    guess.count = 0;
    for (int d = 0; d < 9; ++d) {
        if ((s.cand[d * 3 + best_band] >> best_cell & 1) != 0) {
            guess.digit[guess.count] = static_cast<std::uint8_t>(d);
            guess.band[guess.count] = static_cast<std::uint8_t>(best_band);
            guess.cell[guess.count] = static_cast<std::uint8_t>(best_cell);
            ++guess.count;
        }
    }
}
// Depth first from a board at its fixed point; the last placement of a guess
// is tried on the board itself, the others on copies.
void Explore(Run& run, Board& s)
{
    for (;;) {
        if ((s.open[0] | s.open[1] | s.open[2]) == 0) {
            if (run.count == 0) run.first = s;
            ++run.count;
            return;
        }
        Guess guess;
        Choose(s, guess);
        for (int g = 0;; ++g) {
            if ((++run.guesses & 255) == 0 && run.control != nullptr && ShouldStop(*run.control, run.started)) {
                run.stopped = true;
                return;
            }
            std::uint32_t dirty = 0;
            if (g == guess.count - 1) {
                Assign(s, guess.digit[g], guess.band[g], guess.cell[g], dirty);
                if (!Propagate(s, dirty)) return;
                break;
            }
            Board t = s;
            Assign(t, guess.digit[g], guess.band[g], guess.cell[g], dirty);
            if (Propagate(t, dirty)) {
                Explore(run, t);
                if (run.count >= run.limit || run.stopped) return;
            }
        }
    }
}

void Solve(const Board& start, Run& run)
{
    Board s = start;
    if (!Propagate(s, 0x1FF)) return;
    Explore(run, s);
}
