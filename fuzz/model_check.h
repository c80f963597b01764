// SPDX-License-Identifier: GPL-3.0-or-later
// What must hold of a puzzle model between any two calls: every free mask
// is the full mask less the digits its unit holds, an empty cell offers
// every digit, a cell filled through SetCell every digit but its own and a
// cell filled by the search every digit, no unit holds a digit twice, and
// the cells keep their places.
#pragma once

#include <array>

#include "fuzz_check.h"
#include "solver/sudoku.h"

FUZZ_UNTRACED inline int BoxOf(int c, int r)
{
    return c / 3 + (r / 3) * 3;
}

FUZZ_UNTRACED inline void CheckModel(const TSudoku& model, const std::array<bool, 81>* searched = nullptr)
{
    std::uint16_t rows[9] = {}, cols[9] = {}, boxes[9] = {};
    for (int r = 0; r < 9; ++r) {
        for (int c = 0; c < 9; ++c) {
            const TCell& cell = model.Cells[r * 9 + c];
            FUZZ_CHECK(cell.Row == r + 1 && cell.Col == c + 1 && cell.Box == BoxOf(c, r) + 1);
            FUZZ_CHECK(cell.Value <= 9);
            FUZZ_CHECK(model.GetCell(c, r) == cell.Value);
            if (cell.Value == 0) {
                FUZZ_CHECK(cell.Candidates == FullMask);
                continue;
            }
            const std::uint16_t bit = DigitMask[cell.Value];
            const bool by_search = searched && (*searched)[r * 9 + c];
            FUZZ_CHECK(cell.Candidates == (by_search ? FullMask : (FullMask & ~bit)));
            FUZZ_CHECK((rows[r] & bit) == 0 && (cols[c] & bit) == 0 && (boxes[BoxOf(c, r)] & bit) == 0);
            rows[r] |= bit;
            cols[c] |= bit;
            boxes[BoxOf(c, r)] |= bit;
        }
    }
    for (int i = 0; i < 9; ++i) {
        FUZZ_CHECK(model.RowFree[i + 1] == (FullMask & ~rows[i]));
        FUZZ_CHECK(model.ColFree[i + 1] == (FullMask & ~cols[i]));
        FUZZ_CHECK(model.BoxFree[i + 1] == (FullMask & ~boxes[i]));
    }
}

// Whether another cell of the row, column or box of (c, r) holds digit.
FUZZ_UNTRACED inline bool Conflicts(const TSudoku& model, int c, int r, int digit)
{
    for (int i = 0; i < 9; ++i) {
        const int bc = (c / 3) * 3 + i % 3, br = (r / 3) * 3 + i / 3;
        if ((i != c && model.GetCell(i, r) == digit) || (i != r && model.GetCell(c, i) == digit) ||
            ((bc != c || br != r) && model.GetCell(bc, br) == digit)) {
            return true;
        }
    }
    return false;
}
