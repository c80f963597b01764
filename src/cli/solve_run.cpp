// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/solve_run.h"

#include <cstdio>

#include "cli/collection_streamer.h"
#include "cli/puzzle_generation.h"
#include "cli/solve_options.h"
#include "platform/version_text.h"

namespace cli {

// Parses the arguments once and acts on the outcome: help and version return 0, a usage error goes
// to standard error and returns 2, and otherwise a nonzero generate count chooses between making
// and reading puzzles, with that call's result as the exit status.
int RunSolveCommand(const std::vector<std::string>& args)
{
    const CommandLine line = ParseCommandLine(args);
    switch (line.action) {
    case CommandLine::Action::Help: std::printf("%s\n", UsageText); return 0;
    case CommandLine::Action::Version: PrintVersion("vantrel-solve"); return 0;
    case CommandLine::Action::UsageError: {
        const std::string text = UsageErrorLine(line.problem);
        std::fwrite(text.data(), 1, text.size(), stderr);
        return 2;
    }
    case CommandLine::Action::Run: break;
    }
    return line.options.generate != 0 ? GeneratePuzzles(line.options) : StreamPuzzles(line.options);
}

} // namespace cli
