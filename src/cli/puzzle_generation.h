// SPDX-License-Identifier: GPL-3.0-or-later
// --generate: makes puzzles in place of reading them, spread over the
// workers and printed in their order. Puzzle i is made from the i-th seed
// drawn from the seed, whichever worker makes it, so the lines are the same
// whatever -j. The workers take the puzzles in order, never more than a
// window ahead of the printing, and each line is printed as soon as those
// before it are.
#pragma once

#include "cli/solve_options.h"

namespace cli {

// The exit status: 0 when every puzzle was made, 1 at the timeout, 128 + the
// signal that ended the run.
int GeneratePuzzles(const SolveOptions& options);

} // namespace cli
