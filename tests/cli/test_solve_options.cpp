// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/solve_options.h"

#include <gtest/gtest.h>

namespace {

using Action = cli::CommandLine::Action;

// The arguments are those after the program's name: an empty list stands for a bare call.
cli::CommandLine Parse(std::vector<std::string> args)
{
    return cli::ParseCommandLine(args);
}

} // namespace

TEST(SolveOptions, ReadsJoinedAndSeparateValues)
{
    // An equals sign joins a long option to its value, while -j takes its digits directly. The
    // lone - after the -- is kept as a file name too.
    const cli::CommandLine line = Parse({"--timeout=0.5", "-j3", "--count", "--", "--tsv", "-"});
    ASSERT_EQ(line.action, Action::Run) << line.problem;
    // One half has an exact binary form, so comparing for equality is sound here.
    EXPECT_EQ(line.options.timeout, 0.5L);
    EXPECT_EQ(line.options.jobs, 3u);
    EXPECT_TRUE(line.options.count);
    EXPECT_FALSE(line.options.tsv) << "after --, an option's name is a file";
    EXPECT_EQ(line.options.files, (std::vector<std::string>{"--tsv", "-"}));

    // The seed is 2^64 - 1, the largest 64-bit value, and must come through without rounding or
    // wrapping. Hard with a capital is accepted as a level, and -j and --timeout may go with
    // --generate.
    const cli::CommandLine made = Parse({"--generate", "4", "--level=Hard", "--seed", "18446744073709551615",
                                         "--symmetric", "-j", "2", "--timeout", "3"});
    ASSERT_EQ(made.action, Action::Run) << made.problem;
    EXPECT_EQ(made.options.generate, 4u);
    EXPECT_EQ(made.options.level, LogicLevel::Hard);
    EXPECT_EQ(made.options.seed, 18446744073709551615u);
    EXPECT_TRUE(made.options.symmetric);
    EXPECT_EQ(made.options.jobs, 2u);
    EXPECT_EQ(made.options.timeout, 3.0L);
}

TEST(SolveOptions, TheFirstOfHelpVersionOrABadArgumentDecides)
{
    // Arguments are judged from left to right, so what follows the deciding one is not looked at:
    // --bogus after --help does no harm, but before it wins.
    EXPECT_EQ(Parse({"--help", "--bogus"}).action, Action::Help);
    EXPECT_EQ(Parse({"f", "-h"}).action, Action::Help);
    EXPECT_EQ(Parse({"--version", "-j0"}).action, Action::Version);
    EXPECT_EQ(Parse({"--bogus", "--help"}).action, Action::UsageError);
    EXPECT_EQ(Parse({"--", "--help"}).action, Action::Run);
    // A value taken as the next argument is no option, whatever it reads.
    EXPECT_EQ(Parse({"--timeout", "--help", "f"}).problem, "--timeout wants a number of seconds above 0, not '--help'");
}

TEST(SolveOptions, SaysInOneLineWhatIsWrong)
{
    struct Case {
        std::vector<std::string> args;
        std::string problem;
    };
    // The large numbers sit one past a limit: 4294967296 is 2^32 and 18446744073709551616 is 2^64.
    // A bad value is reported ahead of a missing FILE or a missing --generate, as the --timeout
    // and --level trial rows show. With both --rate and --tsv after --generate it is --tsv that is
    // named, so the order of the arguments does not settle which conflict is told.
    const Case cases[] = {
        {{}, "no FILE to solve ('-' reads standard input)"},
        {{"--tsv"}, "no FILE to solve ('-' reads standard input)"},
        {{"--bogus", "f"}, "unknown option --bogus"},
        {{"-x"}, "unknown option -x"},
        {{"--timeout"}, "--timeout wants a number of seconds"},
        {{"--timeout=", "f"}, "--timeout wants a number of seconds above 0, not ''"},
        {{"--timeout", "inf", "f"}, "--timeout wants a number of seconds above 0, not 'inf'"},
        {{"--timeout", "0x1p3", "f"}, "--timeout wants a number of seconds above 0, not '0x1p3'"},
        {{"--timeout", "0", "f"}, "--timeout wants a number of seconds above 0, not '0'"},
        {{"-j"}, "-j wants a number of grids"},
        {{"-j0", "f"}, "-j wants a whole number above 0, not '0'"},
        {{"-j", "4294967296", "f"}, "-j wants a whole number above 0, not '4294967296'"},
        {{"--generate"}, "--generate wants a number of puzzles"},
        {{"--generate=0"}, "--generate wants a whole number of puzzles above 0, not '0'"},
        {{"--generate", "18446744073709551616"},
         "--generate wants a whole number of puzzles above 0, not '18446744073709551616'"},
        {{"--level"}, "--level wants easy, medium, hard, unfair or extreme"},
        {{"--level", "trial"}, "--level wants easy, medium, hard, unfair or extreme, not 'trial'"},
        {{"--seed", "-1"}, "--seed wants a whole number from 0 to 18446744073709551615, not '-1'"},
        {{"--level", "easy", "f"}, "--level needs --generate"},
        {{"--seed", "1", "f"}, "--seed needs --generate"},
        {{"--symmetric", "f"}, "--symmetric needs --generate"},
        {{"--generate", "2", "f"}, "--generate reads no file, not 'f'"},
        {{"--generate", "2", "--lines"}, "--generate cannot be used with --lines"},
        {{"--generate", "2", "--rate", "--tsv"}, "--generate cannot be used with --tsv"},
        {{"--explain", "--hint", "f"}, "--explain and --hint cannot be used together"},
        {{"--hint", "--fast", "f"}, "--hint cannot be used with --fast"},
        {{"--explain", "--timeout", "1", "f"}, "--explain cannot be used with --timeout"},
    };
    for (const Case& c : cases) {
        const cli::CommandLine line = Parse(c.args);
        // The expected text is added to the message because the loop would not otherwise show
        // which row failed.
        EXPECT_EQ(line.action, Action::UsageError) << c.problem;
        EXPECT_EQ(line.problem, c.problem);
    }
    // The program's name, the pointer to --help and the line break are added here, which is why
    // the problems in the table carry none of them.
    EXPECT_EQ(cli::UsageErrorLine("unknown option -x"),
              "vantrel-solve: unknown option -x (see vantrel-solve --help)\n");
}
