// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <string>

#include "grid_fixtures.h"
#include "solver/puzzle_text.h"

namespace {

// One puzzle in every layout below (the first row of examples/sample.txt's
// kind: any valid puzzle will do).
const std::string Puzzle = "53..7...."
                           "6..195..."
                           ".98....6."
                           "8...6...3"
                           "4..8.3..1"
                           "7...2...6"
                           ".6....28."
                           "...419..5"
                           "....8..79";

// Row r is the slice of nine that starts at r * 9, so row 8 is characters 72 to 80. The separator
// follows the first eight rows and end only the ninth, which lets a case drop the final break by
// passing "". With "\n" for both, the text has 90 characters.
std::string Rows(const std::string& cells, const std::string& separator, const std::string& end = "\n")
{
    std::string text;
    for (int r = 0; r < 9; ++r) text += cells.substr(static_cast<std::size_t>(r) * 9, 9) + (r < 8 ? separator : end);
    return text;
}

// Works on its own copy, so the shared Puzzle stays as it is and calls can be nested.
std::string Replace(std::string text, char from, char to)
{
    for (char& ch : text) {
        if (ch == from) ch = to;
    }
    return text;
}

// A Simple Sudoku .ss file: frames of |, - and +.
std::string Framed(const std::string& cells)
{
    std::string text;
    for (int r = 0; r < 9; ++r) {
        // The rule goes in ahead of rows 3 and 6, so the grid has none at its top or bottom.
        if (r == 3 || r == 6) text += "---+---+---\n";
        for (int c = 0; c < 9; ++c) {
            // The first row, 53..7...., becomes 53.|.7.|... here.
            if (c == 3 || c == 6) text += '|';
            text += cells[static_cast<std::size_t>(r * 9 + c)];
        }
        text += '\n';
    }
    return text;
}

// A grid copied from a web page's table: a row a line, cells between tabs,
// an empty cell an empty field.
std::string Tabbed(const std::string& cells)
{
    std::string text;
    for (int r = 0; r < 9; ++r) {
        for (int c = 0; c < 9; ++c) {
            const char cell = cells[static_cast<std::size_t>(r * 9 + c)];
            // The tab precedes each cell but the first, so a row keeps its eight tabs however many
            // cells are empty, and the position of a digit can still be told. Both arms are
            // std::string because adding a plain char to the literal would move the pointer
            // instead of joining text.
            text += (c ? "\t" : "") + (cell == '.' ? std::string() : std::string(1, cell));
        }
        text += '\n';
    }
    return text;
}

} // namespace

// Whatever mark a layout has for an empty cell, WritePuzzleLine gives it back as a dot, so one
// comparison with Puzzle serves all cases. Several texts carry extra digits before or after the
// grid, and those must not end up in it.
TEST(PuzzleText, ReadsTheLayoutsInCirculation)
{
    const struct {
        const char* what;
        std::string text;
    } cases[] = {
        {"nine lines of nine", Rows(Puzzle, "\n")},
        {"zeros, CR LF", Rows(Replace(Puzzle, '.', '0'), "\r\n", "\r\n")},
        {"lone CRs, no final break", Rows(Puzzle, "\r", "")},
        {"one line of 81", Puzzle + "\n"},
        {"spaced and comma separated", Rows(Replace(Puzzle, '.', '0'), ", ")},
        {"a framed .ss grid", Framed(Puzzle)},
        {"SudoCue metadata", "#A Somebody\n#D a comment with 1 2 3\n% more 456\n" + Rows(Puzzle, "\n")},
        {"an indented comment", "  # 123\n" + Puzzle},
        {"a SadMan .sdk", "[Properties]\nAuthor=A 1999\n[Puzzle]\n" + Rows(Puzzle, "\n") + "[State]\n" +
                              Rows(std::string(81, '1'), "\n")},
        {"a pasted line with dashes", "  " + Replace(Puzzle, '.', '-') + " \n"},
        {"a pasted line with x", Replace(Puzzle, '.', 'x')},
        {"a pasted line with underscores", Replace(Puzzle, '.', '_')},
        {"a pasted line with stars", Replace(Puzzle, '.', '*')},
        // The shapes people copy along with the puzzle.
        {"a rating after the line", Puzzle + " 2.3"},
        {"a rating and a source after the line", Puzzle + "\tSE 7.1, from a forum post of 2024\n"},
        {"one line among others", "Daily sudoku 12\n" + Puzzle + " 4.5\n" + Replace(Puzzle, '.', '1') + "\n"},
        {"a title with a digit", "Puzzle 12 (hard)\n" + Rows(Puzzle, "\n")},
        {"a framed grid with a title and a footer", "Sudoku 45\n\n" + Framed(Puzzle) + "\nSolution on page 17\n"},
        {"nine lines with text around", "From p. 3\n" + Rows(Puzzle, "\n") + "3 4 5\n"},
        {"a table from a web page", Tabbed(Puzzle)},
        {"a table with a header row", "Monday\t1\t2\n" + Tabbed(Puzzle)},
    };
    for (const auto& c : cases) {
        const PuzzleText read = ReadPuzzleText(c.text);
        // EXPECT rather than ASSERT, so that one layout that fails does not hide the rest.
        EXPECT_TRUE(read.ok) << c.what << ": " << read.reason;
        EXPECT_EQ(WritePuzzleLine(read.digits), Puzzle) << c.what;
    }
}

// The counts follow from how the texts are cut: 80 characters of Rows are eight rows with their
// breaks, thus 72 cells. With two different marks on a line neither counts as a cell: Puzzle has
// 30 digits, three of them 5s turned into stars, which leaves 27. The overlong text starts with a
// complete puzzle, so only its length can be the reason.
TEST(PuzzleText, SaysWhyATextIsNoPuzzle)
{
    const struct {
        const char* what;
        std::string text;
        // Compared as a whole, so a change of wording in the reader has to be made here too. Rows
        // and columns in it count from 1: character 10 of the line is row 2, column 2.
        std::string reason;
    } cases[] = {
        {"empty", "", "0 cells read, 81 needed"},
        {"a row short", Rows(Puzzle, "\n").substr(0, 80), "72 cells read, 81 needed"},
        {"a digit more on the line", Puzzle + "2", "more than 81 cells read, 81 needed"},
        {"eight lines of nine, then text", "Sudoku\n" + Rows(Puzzle, "\n").substr(0, 80), "72 cells read, 81 needed"},
        {"two marks on a pasted line", Replace(Replace(Puzzle, '.', '-'), '5', '*'), "27 cells read, 81 needed"},
        {"a row conflict", "5.5" + Puzzle.substr(3),
         "the 5 at row 1, column 3 conflicts with the 5 at row 1, column 1"},
        {"a box conflict", Puzzle.substr(0, 10) + "3" + Puzzle.substr(11),
         "the 3 at row 2, column 2 conflicts with the 3 at row 1, column 2"},
        {"a puzzle section too short", "[Puzzle]\n" + Puzzle.substr(0, 9) + "\n[State]\n" + Puzzle,
         "9 cells read, 81 needed"},
        {"too long", Puzzle + std::string(PuzzleTextMaxBytes, ' '), "longer than 64 KiB"},
    };
    for (const auto& c : cases) {
        const PuzzleText read = ReadPuzzleText(c.text);
        EXPECT_FALSE(read.ok) << c.what;
        EXPECT_EQ(read.reason, c.reason) << c.what;
    }
}

TEST(PuzzleText, ReadsACollectionLineAndPlacesIt)
{
    // The first 81 cell characters; what follows is a rating or a source.
    const PuzzleText read = ReadPuzzleLine(Replace(Puzzle, '.', '0') + " 3.4 from somewhere 123456789");
    // ASSERT here, since the digits are placed in a model further down.
    ASSERT_TRUE(read.ok) << read.reason;
    EXPECT_EQ(WritePuzzleLine(read.digits), Puzzle);
    TSudoku model;
    ASSERT_TRUE(PlacePuzzle(read.digits, model));
    // Cells writes an empty cell as 0 where WritePuzzleLine writes a dot, hence the replacement.
    EXPECT_EQ(Cells(model), Replace(Puzzle, '.', '0'));

    // One character short of a grid is refused, and the dots count as cells read.
    EXPECT_EQ(ReadPuzzleLine(Puzzle.substr(0, 80)).reason, "80 cells read, 81 needed");
}
