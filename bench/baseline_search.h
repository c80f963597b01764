// SPDX-License-Identifier: GPL-3.0-or-later
// The search before it was reshaped row by row, kept for the benchmark.
#pragma once

#include "solver/sudoku.h"

// The same search as TSudoku::Search: the same placements, result and cells.
SearchEnd BaselineSearch(TSudoku& sudoku, const SearchControl& control);
