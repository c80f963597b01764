// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include "render/ramp.h"

namespace {

// Builds the rpStep message that the tests pass to RampUp and RampDown; Id and Data stay as
// TRenderMessage leaves them. The casts keep only the low eight bits, so 255 is the largest step
// or count that fits and 256 would turn into 0.
TRenderMessage StepMessage(int step, int count)
{
    TRenderMessage msg;
    msg.Phase = rpStep;
    msg.Step = static_cast<std::uint8_t>(step);
    msg.Count = static_cast<std::uint8_t>(count);
    return msg;
}

} // namespace

TEST(RampUp, RoundsHalvesToEvenInExtendedPrecision)
{
    struct Case {
        int max, count, step, want;
    };
    // The wanted value is max * step / count, with exact halves going to the even neighbour: 255 *
    // 2 / 20 is 25.5 and gives 26, while 255 * 6 / 20 is 76.5 and gives 76.
    for (auto [max, count, step, want] : std::vector<Case>{{255, 40, 1, 6},
                                                           {255, 40, 20, 128},
                                                           {255, 40, 40, 255},
                                                           {255, 20, 2, 26},
                                                           {255, 20, 6, 76},
                                                           {255, 50, 25, 128},
                                                           {85, 20, 2, 8},
                                                           {85, 20, 6, 26},
                                                           {85, 20, 10, 42},
                                                           {255, 15, 7, 119},
                                                           {255, 255, 254, 254}}) {
        EXPECT_EQ(RampUp(StepMessage(step, count), max), want) << max << " over " << count << " at " << step;
    }
}

TEST(RampUp, MatchesTheExactQuotientForTheWindowsCounts)
{
    for (int count : {1, 5, 10, 15, 20, 30, 40, 50, 100, 255}) {
        for (int step = 1; step <= count; ++step) {
            int want = 255 * step / count;
            const int remainder = (255 * step) % count;
            // Integer arithmetic keeps this reference free of floating-point error. A remainder
            // above half the count rounds up; exactly half does so only from an odd quotient.
            if (2 * remainder > count || (2 * remainder == count && want % 2 == 1)) ++want;
            ASSERT_EQ(RampUp(StepMessage(step, count), 255), want) << step << " of " << count;
        }
    }
}

TEST(RampDown, RunsFromMaxToZero)
{
    // These are 255 minus the rounded upward ramp, not the falling value rounded: at step 2, 25.5
    // rounds to 26 and leaves 229, where 229.5 rounded to even would give 230.
    const std::vector<int> want = {242, 229, 217, 204, 191, 179, 166, 153, 140, 127,
                                   115, 102, 89,  77,  64,  51,  38,  25,  13,  0};
    for (int step = 1; step <= 20; ++step) {
        EXPECT_EQ(RampDown(StepMessage(step, 20), 255), want[step - 1]) << step;
    }
}

TEST(CenterRect, PutsTheCentresTogether)
{
    struct Case {
        QRect outer, inner, want;
    };
    // The wanted corner is the outer corner plus half the difference in size, which is negative
    // when inner is larger: 500 + (30 - 200) / 2 = 415.
    for (auto [outer, inner, want] :
         std::vector<Case>{{QRect(500, 300, 30, 30), QRect(0, 0, 200, 200), QRect(415, 215, 200, 200)},
                           {QRect(25, 24, 30, 30), QRect(0, 0, 50, 50), QRect(15, 14, 50, 50)},
                           {QRect(25, 148, 30, 30), QRect(0, 0, 50, 50), QRect(15, 138, 50, 50)},
                           {QRect(0, 0, 200, 200), QRect(0, 0, 30, 30), QRect(85, 85, 30, 30)},
                           {QRect(10, 10, 31, 31), QRect(0, 0, 1, 1), QRect(25, 25, 1, 1)}}) {
        EXPECT_EQ(CenterRect(outer, inner), want) << outer.x() << "," << outer.y();
    }
}
