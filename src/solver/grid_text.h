// SPDX-License-Identifier: GPL-3.0-or-later
// The grid text file: nine lines of nine digits, '0' for an empty cell.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

class TSudoku;

// The longest text that can be a valid grid: nine lines of nine digits, each
// with a two-byte break. Anything longer (before a NUL) is invalid, so a
// reader never needs more than GridTextDecisiveBytes bytes of a file.
inline constexpr std::size_t GridTextMaxBytes = 9 * (9 + 2);
inline constexpr std::size_t GridTextDecisiveBytes = GridTextMaxBytes + 1;

// Called for every cell in reading order: digit 0 for an empty cell, else the
// digit the model has just accepted.
using GridCellAction = std::function<void(int column, int row, int digit)>;

// Why a text is not a grid, for messages; row and column are 0-based.
// LineFormat: line `row` is not nine digits: `column` is its first character
// that is not a digit (`character`), or -1 when its `length` is wrong.
// LineCount: `lines` lines (10 for more than nine). TooLong: longer than
// any grid, its lines fine as far as they go.
struct GridFault {
    enum Kind { None, LineCount, LineFormat, Conflict, TooLong } kind = None;
    int row = -1;
    int column = -1;
    int digit = 0;
    int lines = 0;
    int length = 0;
    char character = 0;
};

std::string DescribeGridFault(const GridFault& fault);

// Reads text into a model the caller has just emptied. Lines end at CR LF,
// lone CR or lone LF; a break after the ninth line is optional; a NUL ends
// the text. Stops at the first fault (the model keeps what it accepted).
bool ReadGrid(std::string_view text, TSudoku& model, const GridCellAction& action = {}, GridFault* fault = nullptr);

using GridDigits = std::array<std::uint8_t, 81>; // row-major, 0 = empty

GridDigits DigitsOf(const TSudoku& model);

// Nine lines of nine digits, each ending CR LF: 99 bytes.
std::string WriteGrid(const GridDigits& digits);
