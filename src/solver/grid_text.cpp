// SPDX-License-Identifier: GPL-3.0-or-later
#include "solver/grid_text.h"

#include "solver/sudoku.h"

namespace {

// Splits at CR LF, lone CR or lone LF; the text after the last break is a
// line only when it is not empty. Gives up once there are more than nine.
bool SplitNineLines(std::string_view text, std::array<std::string_view, 9>& lines)
{
    int count = 0;
    std::size_t start = 0;
    std::size_t i = 0;
    // Past nine, a line is only counted and not stored, so a tenth one cannot write outside the
    // array; the count of 10 then ends the loop.
    auto add = [&](std::size_t end) {
        if (count < 9) {
            lines[count] = text.substr(start, end - start);
        }
        ++count;
    };
    while (i < text.size() && count <= 9) {
        const char ch = text[i];
        if (ch == '\r' || ch == '\n') {
            add(i);
            // CR LF is stepped over as one break; taken as two, it would put an empty line after
            // every row.
            i += (ch == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
            start = i;
        } else {
            ++i;
        }
    }
    // Text ending in a break leaves start at its size, so no empty tenth line is added.
    if (count <= 9 && start < text.size()) {
        add(text.size());
    }
    return count == 9;
}

} // namespace

std::string DescribeGridFault(const GridFault& fault)
{
    const std::string line = "line " + std::to_string(fault.row + 1);
    switch (fault.kind) {
    case GridFault::None: return "a valid grid";
    case GridFault::LineCount: return "not nine lines";
    case GridFault::LineFormat: return line + " is not nine digits";
    case GridFault::Conflict:
        return "the " + std::to_string(fault.digit) + " at " + line + ", column " + std::to_string(fault.column + 1) +
               " repeats a digit of its row, column or box";
    }
    // Reached only by a kind outside the enumerators.
    return {};
}

bool ReadGrid(std::string_view text, TSudoku& model, const GridCellAction& action, GridFault* fault)
{
    GridFault ignored;
    GridFault& why = fault ? *fault : ignored;
    // Cleared first, so a fault object used before reads None after a success.
    why = {};
    if (const auto nul = text.find('\0'); nul != std::string_view::npos) {
        text = text.substr(0, nul);
    }
    std::array<std::string_view, 9> lines;
    if (!SplitNineLines(text, lines)) {
        why.kind = GridFault::LineCount;
        return false;
    }
    for (int r = 0; r < 9; ++r) {
        const std::string_view line = lines[r];
        bool digits = line.size() == 9;
        for (const char ch : line) {
            digits = digits && ch >= '0' && ch <= '9';
        }
        // The whole line is checked before its first digit is placed: a badly formed line adds
        // nothing to the model, though the rows above it stay.
        if (!digits) {
            why = {GridFault::LineFormat, r};
            return false;
        }
        for (int c = 0; c < 9; ++c) {
            const int digit = line[c] - '0';
            // SetCell refuses anything outside 1 to 9, so an empty cell must not reach it; a
            // refusal here therefore means a repeated digit.
            if (digit != 0 && !model.SetCell(c, r, digit)) {
                why = {GridFault::Conflict, r, c, digit};
                return false;
            }
            if (action) {
                action(c, r, digit);
            }
        }
    }
    return true;
}

// The model is asked column first, while the array is indexed by row first: column 2, row 1 goes
// to index 11.
GridDigits DigitsOf(const TSudoku& model)
{
    GridDigits digits{};
    for (int r = 0; r < 9; ++r) {
        for (int c = 0; c < 9; ++c) {
            digits[r * 9 + c] = model.GetCell(c, r);
        }
    }
    return digits;
}

// Digits must be 0 to 9, as each is added to '0' unchecked.
std::string WriteGrid(const GridDigits& digits)
{
    std::string text;
    text.reserve(GridTextMaxBytes);
    for (int r = 0; r < 9; ++r) {
        for (int c = 0; c < 9; ++c) {
            text += static_cast<char>('0' + digits[r * 9 + c]);
        }
        text += "\r\n";
    }
    return text;
}
