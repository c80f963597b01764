// SPDX-License-Identifier: GPL-3.0-or-later
// The files opened by name (the main window's Open and a dropped file,
// vantrel-solve's FILE arguments). A name that ends in .sdk or .ss, in any
// case, is another program's puzzle file, read leniently (ReadPuzzleText) and
// as far as one byte past PuzzleTextMaxBytes, so that a longer one shows;
// every other name is a grid file of our own (ReadGrid), of which only the
// first GridTextDecisiveBytes bytes are read.
#pragma once

#include <string>
#include <string_view>

#include "solver/grid_file.h"

bool IsForeignPuzzleFile(std::string_view path);

// Reads as much of the file as its name's reader needs; a pipe or a device
// only as far as data comes within a second (ReadGridFileText).
GridFileText ReadPuzzleFile(const std::string& path);
