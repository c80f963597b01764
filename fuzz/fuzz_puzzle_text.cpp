// SPDX-License-Identifier: GPL-3.0-or-later
// The foreign puzzle reader against any bytes. Beyond not crashing or
// hanging:
// - a puzzle read is one the rules allow: its digits all place in a model;
// - a puzzle read, written as one line and read back, is the same puzzle,
//   both as a whole text and as a collection line;
// - a refusal says why, and a text past the size limit is refused unread.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_check.h"
#include "solver/puzzle_text.h"
#include "solver/sudoku.h"

namespace {

void CheckRead(const PuzzleText& read)
{
    FUZZ_CHECK(read.ok == read.reason.empty());
    FUZZ_CHECK(read.cells >= 0 && read.cells <= 82);
    if (!read.ok) return;
    FUZZ_CHECK(read.cells == 81);
    TSudoku model;
    FUZZ_CHECK(PlacePuzzle(read.digits, model));
    FUZZ_CHECK(DigitsOf(model) == read.digits);

    const std::string line = WritePuzzleLine(read.digits);
    FUZZ_CHECK(line.size() == 81);
    const PuzzleText again = ReadPuzzleText(line + "\n");
    FUZZ_CHECK(again.ok && again.digits == read.digits);
    const PuzzleText as_line = ReadPuzzleLine(line + " trailing 123");
    FUZZ_CHECK(as_line.ok && as_line.digits == read.digits);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const PuzzleText read = ReadPuzzleText(text);
    if (size > PuzzleTextMaxBytes) FUZZ_CHECK(!read.ok && read.cells == 0);
    CheckRead(read);
    CheckRead(ReadPuzzleLine(text));
    return 0;
}
