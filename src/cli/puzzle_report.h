// SPDX-License-Identifier: GPL-3.0-or-later
// The report of one puzzle, as the options ask for it: the own search's (the
// grid solved, its placements and time), the fast engine's with --fast (its
// guesses in place of the placements), or the logic engine's steps with
// --explain and --hint.
#pragma once

#include <atomic>

#include "cli/output_format.h"
#include "cli/puzzle_reader.h"
#include "cli/solve_options.h"

namespace cli {

// Appends the puzzle's report, the input read already; false when the search
// was stopped by `stop` (a signal): such a run prints nothing more. An input
// that failed to be read adds its error for standard error.
bool ReportPuzzle(const PuzzleInput& input, const SolveOptions& options, const std::atomic<bool>& stop,
                  SolveReport& report);

} // namespace cli
