// SPDX-License-Identifier: GPL-3.0-or-later
// Solves the puzzles of the files, or with --lines of the collections,
// several at once, one model per worker thread; the reports are printed in
// the order of the puzzles, each as soon as those before it are. A collection
// is read as it is solved, a line at a time, so that its size does not
// matter: only so many puzzles are between their reading and their printing
// at any time. With --fast a worker takes a collection's puzzles a batch at a
// time and formats their reports into one buffer, printed with one write: at
// hundreds of thousands of puzzles a second the handing over would cost more
// than the solving.
#pragma once

#include "cli/solve_options.h"

namespace cli {

// The exit status: 0 when every puzzle was solved (or explained), 1 when one
// was not, 128 + the signal that ended the run.
int StreamPuzzles(const SolveOptions& options);

} // namespace cli
