// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <cmath>

#include "solver/elapsed_text.h"

// Feeds durations in seconds to FormatElapsed and compares the text, or its absence, with what is
// expected. A unit is taken only when the figure comes out above one, so exactly 1 s stays
// "1000.00 ms".
TEST(ElapsedText, PicksTheUnitThatKeepsTheFigureAboveOne)
{
    struct Case {
        long double seconds;
        const char* want;
    };
    for (auto [seconds, want] : std::vector<Case>{{0.5L, "500.00 ms"},
                                                  {2.5e-7L, "250.00 ns"},
                                                  {1.0L, "1000.00 ms"},
                                                  {1500.0L, "1500.00 s"},
                                                  {1.5e-5L, "15.00 \u00b5s"},
                                                  {0.0123456L, "12.35 ms"}}) {
        EXPECT_EQ(FormatElapsed(seconds).value_or("nothing"), want) << static_cast<double>(seconds);
    }
    EXPECT_EQ(FormatElapsed(0.5L, ',').value_or("nothing"), "500,00 ms");
}

TEST(ElapsedText, GivesNothingForANanosecondOrLess)
{
    // 1e-9 s is exactly 1 ns, not above one, so no unit is left for it. NAN compares false with
    // everything.
    for (long double seconds : {1e-9L, 1e-12L, 0.0L, -1.0L, static_cast<long double>(NAN)}) {
        EXPECT_FALSE(FormatElapsed(seconds).has_value()) << static_cast<double>(seconds);
    }
}
