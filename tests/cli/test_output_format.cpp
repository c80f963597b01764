// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/output_format.h"

#include <gtest/gtest.h>

#include <cstdio>

// The fast engine's reports write the time without printf; the own search's
// with it. Both must read alike (a value halfway between two nanoseconds
// may round the other way: no measured time falls there).
TEST(OutputFormat, SecondsReadAsPrintfWritesThem)
{
    for (const long double seconds :
         {0.0L, 1e-10L, 4e-10L, 6e-10L, 0.9999999994L, 0.9999999996L, 1.5L, 59.123456789L, 12345.000000001L}) {
        std::string text;
        cli::AppendSeconds(text, seconds);
        char expected[64];
        std::snprintf(expected, sizeof expected, "%.9Lf", seconds);
        EXPECT_EQ(text, expected) << static_cast<double>(seconds);
    }
}

TEST(OutputFormat, AnInputThatIsNoPuzzleKeepsTheFieldsOfItsFormat)
{
    struct Case {
        bool tsv, count, rate;
        std::string out;
    };
    for (const Case& c : {Case{false, true, true, "f\nnot a valid puzzle\n"},
                          Case{true, true, true, "f\tinvalid\t-\t-\t-\t-\t-\t-\t-\t-\n"}}) {
        cli::SolveOptions options;
        options.tsv = c.tsv;
        options.count = c.count;
        options.rate = c.rate;
        cli::SolveReport report;
        cli::AppendInvalid(report, "f", "not a valid puzzle", options);
        EXPECT_EQ(report.out, c.out);
        EXPECT_FALSE(report.all_solved);
    }
}

TEST(OutputFormat, ARatingWithoutOneSolutionSaysWhy)
{
    cli::SolveOptions options;
    Rating rating{};
    rating.verdict = Verdict::Multiple;
    std::string out;
    cli::AppendRating(out, rating, options);
    rating.verdict = Verdict::Invalid;
    cli::AppendRating(out, rating, options);
    EXPECT_EQ(out, "Level : none (more than one solution)\nLevel : none (no solution)\n");
    options.tsv = true;
    out.clear();
    cli::AppendRating(out, rating, options);
    EXPECT_EQ(out, "\t-\t-\t-");
}
