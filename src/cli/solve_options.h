// SPDX-License-Identifier: GPL-3.0-or-later
// The options of vantrel-solve and the reading of its command line: what to
// do, or the one line that says what is wrong with it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "solver/logic_solver.h"

namespace cli {

// The text --help prints, without its final line break.
extern const char* const UsageText;

struct SolveOptions {
    bool tsv = false;
    bool lines = false;
    bool count = false;
    bool fast = false;
    bool rate = false;
    bool explain = false;
    bool hint = false;
    std::uint64_t generate = 0;      // puzzles to make; 0: none, the files are read
    std::optional<LogicLevel> level; // of the puzzles made; none: any
    std::optional<std::uint64_t> seed;
    bool symmetric = false;
    long double timeout = 0; // 0: none
    unsigned jobs = 0;       // 0: one per processor
    std::vector<std::string> files;
};

struct CommandLine {
    enum class Action { Run, Help, Version, UsageError };
    Action action = Action::Run;
    SolveOptions options; // complete and consistent for Run
    std::string problem;  // for UsageError, e.g. "unknown option --x"
};

// The arguments after the program's name. They are read in order: the first
// of --help, --version or a bad argument decides; then the options that
// cannot go together, then the files wanted.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

// The line a usage error prints on standard error (the exit status is 2).
std::string UsageErrorLine(const std::string& problem);

} // namespace cli
