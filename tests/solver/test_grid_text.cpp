// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "grid_fixtures.h"

namespace {

// The puzzle behind these tests, one string a row, '0' for an empty cell. It must read as valid,
// so no digit may repeat in a row, column or box.
const char* const Rows[9] = {"530070000", "600195000", "098000060", "800060003", "400803001",
                             "700020006", "060000280", "000419005", "000080079"};

// Puts `brk` after each row, after the last only when `trailing` is set. Past nine, the rows start
// again from the first, so a count of 10 gives a tenth well-formed line.
std::string Join(const std::string& brk, bool trailing = true, int count = 9)
{
    std::string text;
    for (int r = 0; r < count; ++r) {
        text += Rows[r % 9];
        if (r + 1 < count || trailing) text += brk;
    }
    return text;
}

// The rows with a space between digits, as people type a grid.
std::string Spaced()
{
    std::string text;
    for (const char* row : Rows) {
        // The separator is made a std::string first: adding a char to a bare literal would move a
        // pointer and append nothing.
        for (int c = 0; c < 9; ++c) text += std::string(c ? " " : "") + row[c];
        text += "\r\n";
    }
    return text;
}

// `calls` holds one string for each run of the cell action, in order: column, row and digit, the
// first two counted from 0.
struct ReadOutcome {
    bool valid;
    GridFault fault;
    std::string cells;
    std::vector<std::string> calls;
};

ReadOutcome Read(std::string_view text)
{
    TSudoku model;
    ReadOutcome out{};
    out.valid = ReadGrid(
        text, model,
        [&](int c, int r, int d) { out.calls.push_back(std::to_string(c) + std::to_string(r) + std::to_string(d)); },
        &out.fault);
    out.cells = Cells(model);
    return out;
}

} // namespace

TEST(GridText, ReadsEveryKindOfLineBreakAlike)
{
    const std::string want = Join("");
    struct Case {
        std::string text;
        const char* what;
    };
    std::string mixed;
    // Digits follow every break but the last, so a CR here never meets the next row's LF to make
    // one CR LF pair.
    const char* breaks[9] = {"\r\n", "\n", "\r", "\r\n", "\r", "\n", "\n", "\r\n", ""};
    for (int r = 0; r < 9; ++r) mixed += std::string(Rows[r]) + breaks[r];
    // The NUL is made as a one-character string because a C literal would end there. The garbage
    // and the three breaks after it must not count as lines.
    for (const auto& [text, what] :
         std::vector<Case>{{Join("\r\n"), "CR LF"},
                           {Join("\n"), "LF"},
                           {Join("\r"), "CR"},
                           {Join("\r\n", false), "no final break"},
                           {mixed, "mixed"},
                           {Join("\r\n") + std::string(1, '\0') + "garbage\n\n\n", "NUL ends the text"}}) {
        const ReadOutcome out = Read(text);
        EXPECT_TRUE(out.valid) << what;
        EXPECT_EQ(out.cells, want) << what;
    }
}

TEST(GridText, RefusesAnythingButNineLinesOfNineDigits)
{
    std::string blank = Join("\r\n");
    // With CR LF a line takes 11 bytes, so offset 14 is 11 + 3: the fourth digit of the second
    // line, row 1.
    blank[14] = ' ';
    struct Case {
        std::string text;
        GridFault::Kind kind;
        int row;
        const char* what;
    };
    // Rows count from 0, and -1 goes with a fault of no single line. Offset 30 is 2 * 11 + 8, the
    // last digit of row 2. The last text has 97 bytes of grid and 20 spaces, and its length is
    // what is reported.
    for (const auto& [text, kind, row, what] :
         std::vector<Case>{{"", GridFault::LineCount, -1, "empty"},
                           {Join("\r\n") + "\r\n", GridFault::LineCount, -1, "a tenth, empty line"},
                           {Join("\n") + "\r", GridFault::LineCount, -1, "LF followed by CR adds an empty line"},
                           {Join("\r\n", true, 8), GridFault::LineCount, -1, "eight lines"},
                           {Join("\r\n", true, 10), GridFault::LineCount, -1, "ten lines"},
                           {Join("\n\r"), GridFault::LineFormat, 1, "LF CR breaks: an empty line between"},
                           {"\xEF\xBB\xBF" + Join("\r\n"), GridFault::LineFormat, 0, "byte-order mark"},
                           {blank, GridFault::LineFormat, 1, "a blank"},
                           {"+" + Join("\r\n").substr(1), GridFault::LineFormat, 0, "a sign"},
                           {Join("\r\n").replace(30, 1, "x"), GridFault::LineFormat, 2, "a letter"},
                           {Join("\r\n").replace(0, 9, "53007000"), GridFault::LineFormat, 0, "eight digits"},
                           {Join("\r\n").replace(0, 9, "5300700001"), GridFault::LineFormat, 0, "ten digits"},
                           {std::string(1, '\0') + Join("\r\n"), GridFault::LineCount, -1, "NUL first"},
                           {Spaced().substr(0, GridTextDecisiveBytes), GridFault::LineFormat, 0, "spaced, as read"},
                           {Join("\r\n", false) + std::string(20, ' '), GridFault::TooLong, -1, "more than a grid"}}) {
        const ReadOutcome out = Read(text);
        EXPECT_FALSE(out.valid) << what;
        EXPECT_EQ(out.fault.kind, kind) << what;
        EXPECT_EQ(out.fault.row, row) << what;
    }
}

// What the reader says of a text that is no grid names what is wrong there.
TEST(GridText, DescribesWhatIsWrong)
{
    struct Case {
        std::string text;
        const char* said;
    };
    for (const auto& [text, said] : std::vector<Case>{
             {Spaced().substr(0, GridTextDecisiveBytes), "line 1 is not nine digits: a space at column 2"},
             {Join("\r\n").replace(30, 1, "x"), "line 3 is not nine digits: 'x' at column 9"},
             {Join("\r\n").replace(0, 9, "53007000"), "line 1 is not nine digits: it has 8 characters"},
             {Join("\n\r"), "line 2 is empty"},
             {Join("\r\n", true, 8), "8 lines, not nine"},
             {Join("\r\n", true, 10), "more than nine lines"},
             {Join("\r\n", false) + std::string(20, ' '), "longer than a grid file (99 bytes at most)"},
             {"\xEF\xBB\xBF" + Join("\r\n"), "line 1 is not nine digits: byte 0xEF at column 1"},
         }) {
        EXPECT_EQ(DescribeGridFault(Read(text).fault), said) << said;
    }
}

// Each case repeats a digit in one kind of house only, so each check is tried by itself: the two
// 3s of the box case, r1c1 and r3c3, share neither row nor column.
TEST(GridText, RefusesAConflictAtItsSecondDigitAfterRunningEarlierCells)
{
    struct Case {
        std::string cells;
        int column, row, digit;
        const char* what;
    };
    for (const auto& [cells, column, row, digit, what] :
         std::vector<Case>{{"100000001" + std::string(72, '0'), 8, 0, 1, "row"},
                           {"200000000"
                            "000000000"
                            "000000000"
                            "200000000" +
                                std::string(45, '0'),
                            0, 3, 2, "column"},
                           {"300000000"
                            "000000000"
                            "003000000" +
                                std::string(54, '0'),
                            2, 2, 3, "box"}}) {
        std::string text;
        for (int r = 0; r < 9; ++r) text += cells.substr(r * 9, 9) + "\r\n";
        const ReadOutcome out = Read(text);
        EXPECT_FALSE(out.valid) << what;
        EXPECT_EQ(out.fault.kind, GridFault::Conflict) << what;
        EXPECT_EQ(out.fault.column, column) << what;
        EXPECT_EQ(out.fault.row, row) << what;
        EXPECT_EQ(out.fault.digit, digit) << what;
        // The action runs for empty cells too, but not for the refused digit. The box case fails
        // at row 2, column 2, after 2 * 9 + 2 = 20 calls.
        EXPECT_EQ(static_cast<int>(out.calls.size()), row * 9 + column) << what << ": one action per cell read before";
    }
}

TEST(GridText, RunsTheCellActionInReadingOrder)
{
    const ReadOutcome out = Read(Join("\n"));
    ASSERT_EQ(out.calls.size(), 81u);
    EXPECT_EQ(out.calls[0], "005");
    EXPECT_EQ(out.calls[2], "200");
    EXPECT_EQ(out.calls[9], "016");
    EXPECT_EQ(out.calls[80], "889");
}

TEST(GridText, WritesNinetyNineBytesThatReadBackTheSame)
{
    GridDigits empty{};
    EXPECT_EQ(WriteGrid(empty), "000000000\r\n000000000\r\n000000000\r\n000000000\r\n000000000\r\n"
                                "000000000\r\n000000000\r\n000000000\r\n000000000\r\n");

    TSudoku model;
    // The text read has LF and the one written CR LF, so the breaks are the writer's own, not kept
    // from the input.
    ASSERT_TRUE(ReadGrid(Join("\n"), model));
    const std::string text = WriteGrid(DigitsOf(model));
    // 9 lines of 9 digits and 2 bytes of break, the last line's included: 9 * 11.
    EXPECT_EQ(text.size(), 99u);
    EXPECT_EQ(text, Join("\r\n"));
    TSudoku again;
    EXPECT_TRUE(ReadGrid(text, again));
    EXPECT_EQ(Cells(again), Cells(model));
}
