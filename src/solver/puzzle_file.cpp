// SPDX-License-Identifier: GPL-3.0-or-later
#include "solver/puzzle_file.h"

#include <algorithm>

#include "solver/puzzle_text.h"

namespace {

// What to read of another program's file: one byte past the limit shows a
// text too long; a NUL there is layout, not the end.
constexpr ReadBound ForeignPuzzleBound{PuzzleTextMaxBytes + 1, false};

// A device or a pipe that gives nothing for this long holds no puzzle.
constexpr int WaitMs = 1000;

bool EndsWithIgnoringCase(std::string_view name, std::string_view suffix)
{
    return name.size() >= suffix.size() &&
           std::equal(suffix.rbegin(), suffix.rend(), name.rbegin(), [](char lower, char ch) {
               return lower == (ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch);
           });
}

} // namespace

bool IsForeignPuzzleFile(std::string_view path)
{
    const std::string_view name = path.substr(path.rfind('/') + 1);
    return EndsWithIgnoringCase(name, ".sdk") || EndsWithIgnoringCase(name, ".ss");
}

GridFileText ReadPuzzleFile(const std::string& path)
{
    return ReadGridFileText(path, WaitMs, IsForeignPuzzleFile(path) ? ForeignPuzzleBound : ReadBound{});
}
