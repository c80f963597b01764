// SPDX-License-Identifier: GPL-3.0-or-later
// Small helpers shared by the solver tests.
#pragma once

#include <string>

#include "solver/grid_text.h"
#include "solver/sudoku.h"

// 81 characters, row by row, '0' or '.' for an empty cell. Every digit must be
// accepted by the model.
inline bool Place(TSudoku& model, const std::string& cells)
{
    for (int i = 0; i < 81; ++i) {
        const char ch = cells[i];
        if (ch >= '1' && ch <= '9' && !model.SetCell(i % 9, i / 9, ch - '0')) {
            return false;
        }
    }
    return true;
}

inline std::string Cells(const TSudoku& model)
{
    std::string text;
    for (const auto d : DigitsOf(model)) {
        text += static_cast<char>('0' + d);
    }
    return text;
}

// Everything the model holds, for "nothing changed" checks.
inline std::string Snapshot(const TSudoku& model)
{
    std::string text;
    for (const TCell& cell : model.Cells) {
        text += std::to_string(cell.Value) + ":" + std::to_string(cell.Candidates) + " ";
    }
    for (int i = 1; i <= 9; ++i) {
        text += std::to_string(model.RowFree[i]) + "/" + std::to_string(model.ColFree[i]) + "/" +
                std::to_string(model.BoxFree[i]) + " ";
    }
    return text;
}
