// SPDX-License-Identifier: GPL-3.0-or-later
// Puzzle texts as other programs and web pages give them, read leniently.
//
// - The text is read line by line; lines end at LF, CR LF or a lone CR.
// - A line whose first character other than a space or tab is `#` or `%` is
//   a comment or metadata (SudoCue's `#A`, `#D`... fields) and is skipped.
// - A line `[Puzzle]` (any case, spaces around it allowed) starts the puzzle
//   section of a SadMan-style .sdk file; any later line `[...]` ends it.
//   When a text has such a section, only its lines are read.
// - Cells: `1`-`9` are givens, `.` and `0` are empty cells; every other
//   character is layout and is skipped: the `|`, `-`, `+` and `*` frames of
//   .ss files, spaces, commas, tabs. So nine lines of nine, one line of 81,
//   spaced and framed grids all read.
// - A pasted one-line string may use another mark for its empty cells: a
//   line of exactly 81 characters (spaces and tabs around it aside) made of
//   digits and one mark among `- * _ x X` reads that mark as an empty cell.
// - A line with a word in it (two letters in a row: a title, a rating, a
//   source) holds no cells, whatever digits it has.
// - A line of nine fields between tabs (a row of a table copied from a web
//   page), each a digit, `.` or nothing, is nine cells, an empty field an
//   empty cell.
// - Which cells make the puzzle, in this order:
//   1. a line that starts with exactly 81 cells (digits and one mark for
//      the empty cells, `.` or one of those above), followed by its end or
//      a space or tab and anything at all (a rating, a source): the first
//      such line is the puzzle;
//   2. nine lines of nine cells each, with only lines without cells between
//      them (frames, blank lines, titles): the first nine such lines;
//   3. otherwise every cell of every line, in order.
// - The text is a puzzle when exactly 81 cells are read and the givens break
//   no rule of row, column or box; otherwise the reason says how many cells
//   were read, or which cell conflicts with which.
// - A text longer than PuzzleTextMaxBytes is refused unread.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "solver/grid_text.h"

inline constexpr std::size_t PuzzleTextMaxBytes = 64 * 1024;

struct PuzzleText {
    bool ok = false;
    GridDigits digits{}; // row-major, 0 = empty; what was read of a valid puzzle
    int cells = 0;       // the cells read (up to 82: reading stops past 81)
    std::string reason;  // why the text is no puzzle, when !ok
};

PuzzleText ReadPuzzleText(std::string_view text);

// One puzzle of a collection with a puzzle a line: the first 81 cell
// characters of the line (`1`-`9`, `.` and `0`; anything else between them
// is skipped), the rest of the line ignored. Fewer than 81 is no puzzle.
PuzzleText ReadPuzzleLine(std::string_view line);

// The grid as one line of 81 characters, `.` for an empty cell, with no
// line break: the form most programs paste.
std::string WritePuzzleLine(const GridDigits& digits);

// Places the digits into a model the caller has just emptied; false when a
// digit breaks a rule (never the case for a PuzzleText that is ok).
bool PlacePuzzle(const GridDigits& digits, TSudoku& model);
