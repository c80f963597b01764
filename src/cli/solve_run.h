// SPDX-License-Identifier: GPL-3.0-or-later
// A run of vantrel-solve: its command line read, then the help, the version,
// a usage error, the puzzles made with --generate or those of the files
// solved.
#pragma once

#include <string>
#include <vector>

namespace cli {

// The arguments after the program's name; the exit status.
int RunSolveCommand(const std::vector<std::string>& args);

} // namespace cli
