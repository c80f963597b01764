// SPDX-License-Identifier: GPL-3.0-or-later
#include "solver/grid_text.h"

#include <algorithm>

#include "solver/sudoku.h"

namespace {

// Splits at CR LF, lone CR or lone LF; the text after the last break is a
// line only when it is not empty. Gives up once there are more than nine:
// the number of lines, 10 for more than nine.
int SplitNineLines(std::string_view text, std::array<std::string_view, 9>& lines)
{
    int count = 0;
    std::size_t start = 0;
    std::size_t i = 0;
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
            i += (ch == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
            start = i;
        } else {
            ++i;
        }
    }
    if (count <= 9 && start < text.size()) {
        add(text.size());
    }
    return std::min(count, 10);
}

// Where a line fails to be nine digits, as a fault; None when it is fine.
GridFault LineFault(std::string_view line, int row)
{
    for (std::size_t c = 0; c < line.size() && c < 9; ++c) {
        if (line[c] < '0' || line[c] > '9') {
            return {.kind = GridFault::LineFormat, .row = row, .column = static_cast<int>(c), .character = line[c]};
        }
    }
    if (line.size() != 9) {
        return {.kind = GridFault::LineFormat, .row = row, .length = static_cast<int>(line.size())};
    }
    return {};
}

// A character as a message shows it: itself, or its code when unprintable.
std::string Shown(char ch)
{
    const auto code = static_cast<unsigned char>(ch);
    if (code == ' ') return "a space";
    if (code == '\t') return "a tab";
    if (code >= 0x21 && code < 0x7F) return std::string("'") + ch + "'";
    static const char* const hex = "0123456789ABCDEF";
    return std::string("byte 0x") + hex[code >> 4] + hex[code & 15];
}

} // namespace

std::string DescribeGridFault(const GridFault& fault)
{
    const std::string line = "line " + std::to_string(fault.row + 1);
    switch (fault.kind) {
    case GridFault::None: return "a valid grid";
    case GridFault::LineCount:
        if (fault.lines > 9) return "more than nine lines";
        return std::to_string(fault.lines) + (fault.lines == 1 ? " line" : " lines") + ", not nine";
    case GridFault::TooLong: return "longer than a grid file (" + std::to_string(GridTextMaxBytes) + " bytes at most)";
    case GridFault::LineFormat:
        if (fault.column >= 0) {
            return line + " is not nine digits: " + Shown(fault.character) + " at column " +
                   std::to_string(fault.column + 1);
        }
        if (fault.length == 0) return line + " is empty";
        return line + " is not nine digits: it has " + std::to_string(fault.length) + " characters";
    case GridFault::Conflict:
        return "the " + std::to_string(fault.digit) + " at " + line + ", column " + std::to_string(fault.column + 1) +
               " repeats a digit of its row, column or box";
    }
    return {};
}

bool ReadGrid(std::string_view text, TSudoku& model, const GridCellAction& action, GridFault* fault)
{
    GridFault ignored;
    GridFault& why = fault ? *fault : ignored;
    why = {};
    if (const auto nul = text.find('\0'); nul != std::string_view::npos) {
        text = text.substr(0, nul);
    }
    // A reader gives at most GridTextDecisiveBytes: more than a grid holds
    // means the last line read may be cut short.
    const bool too_long = text.size() > GridTextMaxBytes;
    std::array<std::string_view, 9> lines;
    const int count = SplitNineLines(text, lines);
    if (count != 9 || too_long) {
        // A whole line that is no line of a grid says more than the count.
        const int whole = std::min(count, 9) - (too_long ? 1 : 0);
        for (int r = 0; r < whole; ++r) {
            if (const GridFault line = LineFault(lines[r], r); line.kind != GridFault::None) {
                why = line;
                return false;
            }
        }
        why = too_long && count <= 9 ? GridFault{.kind = GridFault::TooLong}
                                     : GridFault{.kind = GridFault::LineCount, .lines = count};
        return false;
    }
    for (int r = 0; r < 9; ++r) {
        const std::string_view line = lines[r];
        if (const GridFault wrong = LineFault(line, r); wrong.kind != GridFault::None) {
            why = wrong;
            return false;
        }
        for (int c = 0; c < 9; ++c) {
            const int digit = line[c] - '0';
            if (digit != 0 && !model.SetCell(c, r, digit)) {
                why = {.kind = GridFault::Conflict, .row = r, .column = c, .digit = digit};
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
