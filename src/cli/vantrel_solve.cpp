// SPDX-License-Identifier: GPL-3.0-or-later
// vantrel-solve: solves puzzles with the program's own model and search, or
// with --fast with the fast engine. With --rate each report adds the logic
// engine's rating; --explain and --hint print the engine's steps in place of
// the report; and --generate makes puzzles in place of reading them. The
// parts live in the vantrel_cli library (cli/solve_run.h).
#include <string>
#include <vector>

#include "cli/solve_run.h"

int main(int argc, char** argv)
{
    return cli::RunSolveCommand(std::vector<std::string>(argv + 1, argv + argc));
}
