// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <sstream>

#include "message_recorder.h"
#include "platform/services.h"
#include "platform/stage/simulated_scheduler.h"
#include "render/choreography.h"
#include "render/render_message.h"

namespace {

using test_kit::RecordingWindow;
using test_kit::Report;

// Every message a window handled as "time:Id/phase/step/count".
std::vector<std::string> Seen(const RecordingWindow& window)
{
    // Built in the order of handling, so comparing two lists checks times and order at once.
    std::vector<std::string> seen;
    for (const Report& r : window.reports) {
        std::ostringstream line;
        // The int() casts matter because a std::uint8_t goes to a stream as a character, not as a
        // number.
        line << r.at_ms << ":" << int(r.id) << "/" << int(r.phase) << "/" << int(r.step) << "/" << int(r.count);
        seen.push_back(line.str());
    }
    return seen;
}

// The scope keeps the address of clock, so clock is declared first: it is built before the scope
// and destroyed after it.
struct Simulated : ::testing::Test {
    platform::SimulatedScheduler clock;
    platform::ServicesScope services{{.scheduler = &clock}};
};

} // namespace

using Sequences = Simulated;

TEST_F(Sequences, PostBeginStepsAndEndOnTheirSchedule)
{
    struct Case {
        int count;
        std::vector<std::string> want;
    };
    // Begin and step 1 share time 0, each later step comes one interval on, and the end comes
    // count intervals after the beginning with step count + 1. With 3 steps of 40 ms the steps
    // fall at 0, 40 and 80 and the end, step 4, at 120. With none, begin and end both fall at 0.
    for (const auto& [count, want] :
         std::vector<Case>{{0, {"0:9/1/1/0", "0:9/3/1/0"}},
                           {1, {"0:9/1/1/1", "0:9/2/1/1", "40:9/3/2/1"}},
                           {3, {"0:9/1/1/3", "0:9/2/1/3", "40:9/2/2/3", "80:9/2/3/3", "120:9/3/4/3"}}}) {
        // A scheduler for each case starts its times from 0 again. It needs a scope of its own, as
        // StartRenderingThread is not told which scheduler to use.
        platform::SimulatedScheduler fresh;
        platform::ServicesScope services({.scheduler = &fresh});
        RecordingWindow window(fresh);
        StartRenderingThread(window.handle, 9, static_cast<std::uint8_t>(count), 0, 40);
        EXPECT_TRUE(fresh.RunUntilQuiet(10000));
        EXPECT_EQ(Seen(window), want) << "Count " << count;
    }
}

TEST_F(Sequences, LongSequencesCarryTheirStepsAndWrapAt256)
{
    // 255 is the largest count a std::uint8_t holds, and the only one whose end step, 256, wraps
    // to 0.
    for (int count : {15, 255}) {
        RecordingWindow window(clock);
        std::vector<Report> steps;
        window.also = [&](const Report& msg) { steps.push_back(msg); };
        StartRenderingThread(window.handle, 40, static_cast<std::uint8_t>(count), 77, 10);
        clock.RunUntilQuiet(100000);
        // Begin sits at index 0, step k at index k and the end at count + 1. A wrong size must
        // stop the test here, before the indexing below.
        ASSERT_EQ(static_cast<int>(steps.size()), count + 2);
        EXPECT_EQ(steps[count].step, count) << "last step";
        EXPECT_EQ(steps[count + 1].phase, rpEnd);
        EXPECT_EQ(steps[count + 1].step, count == 255 ? 0 : count + 1);
        EXPECT_EQ(steps[count + 1].count, count);
        EXPECT_EQ(steps[count + 1].data, 77u);
    }
}

TEST_F(Sequences, TwoSequencesInterleaveByPostingTime)
{
    RecordingWindow window(clock);
    const auto handle = window.handle;
    StartRenderingThread(handle, 1, 2, 0, 40);
    // Stops between the first sequence's posts at 0 and 40, so the second runs 20 ms behind it
    // throughout.
    clock.RunFor(20);
    StartRenderingThread(handle, 2, 2, 0, 40);
    clock.RunUntilQuiet(1000);
    EXPECT_EQ(Seen(window), (std::vector<std::string>{"0:1/1/1/2", "0:1/2/1/2", "20:2/1/1/2", "20:2/2/1/2",
                                                      "40:1/2/2/2", "60:2/2/2/2", "80:1/3/3/2", "100:2/3/3/2"}));
}

TEST_F(Sequences, ABareRequestArrivesAsACueAndLaterPostsWaitTheirTurn)
{
    RecordingWindow window(clock);
    const auto handle = window.handle;
    window.also = [&](const Report& msg) {
        // Without this test the handler would start another sequence for each message it caused,
        // and the clock would not go quiet.
        if (msg.id == 41) {
            EXPECT_EQ(msg.data, 0xDEADBEEFu);
            StartRenderingThread(handle, 5, 1, 0, 40); // started inside a handler...
            PostRenderMessage(handle, 6, 0);           // ...posts after what the handler posts
        }
    };
    PostRenderMessage(handle, 41, 0xDEADBEEF);
    clock.RunUntilQuiet(1000);
    // All but the end happen at time 0. Message 6 is handled before sequence 5 begins, though the
    // sequence was started first.
    EXPECT_EQ(Seen(window),
              (std::vector<std::string>{"0:41/0/0/0", "0:6/0/0/0", "0:5/1/1/1", "0:5/2/1/1", "40:5/3/2/1"}));
}

TEST_F(Sequences, APauseLetsSequencesPostButHandlesNothingAndHoldsTimers)
{
    RecordingWindow window(clock);
    const auto handle = window.handle;
    std::vector<double> ticks;
    const auto timer = clock.StartTimer(40, [&] { ticks.push_back(clock.Now()); });
    window.also = [&](const Report& msg) {
        // Called from inside the handler of begin, so the posts due at 0, 40 and 80 all pile up
        // behind it.
        if (msg.id == 7 && msg.phase == rpBegin) clock.Pause(1000);
    };
    StartRenderingThread(handle, 7, 2, 0, 40);
    // The timer repeats until stopped, so the run is bounded by time; 200 ms past the pause leave
    // room for the second tick.
    clock.RunFor(1200);
    // The callback refers to the local ticks, while the clock belongs to the fixture and outlives
    // it.
    clock.StopTimer(timer);
    // Begin at 0 pauses to 1000; the steps and the end posted meanwhile are
    // handled right after, in order; the timer ticks once for the whole pause.
    EXPECT_EQ(Seen(window), (std::vector<std::string>{"0:7/1/1/2", "1000:7/2/1/2", "1000:7/2/2/2", "1000:7/3/3/2"}));
    ASSERT_GE(ticks.size(), 2u);
    EXPECT_EQ(ticks[0], 1000);
    // The next tick is counted from the late one: 1000 + 40.
    EXPECT_EQ(ticks[1], 1040);
}

TEST_F(Sequences, PostsToAWindowThatHasGoneAreDropped)
{
    RecordingWindow window(clock);
    const auto handle = window.handle;
    StartRenderingThread(handle, 3, 5, 0, 40);
    // By 50 ms begin and steps 1 and 2 have come; steps 3 to 5 and the end, due from 80 to 200,
    // are still ahead.
    clock.RunFor(50);
    const std::size_t before = window.reports.size();
    window.Unregister();
    EXPECT_TRUE(clock.RunUntilQuiet(1000));
    EXPECT_EQ(window.reports.size(), before);
}

// The quick choreography's steps and interval for what a sequence asks for.
TEST(Choreography, QuickCutsRampsKeepsEachStepAndASoundsSpan)
{
    struct Case {
        TPace pace;
        int count;
        std::uint32_t interval;
        int quick_count;
        std::uint32_t quick_interval;
    };
    // Ramp caps the count at 5 and keeps the interval. Each keeps the count and fits it into five
    // of the tabled intervals, in whole ms: 5 * 37 / 80 gives 2, and 5 * 10 / 81 gives 0, raised
    // to 1. It never slows a sequence down: 5 * 200 / 4 would be 250, so 200 stays. AlongSound
    // caps the count and stretches the interval: 255 * 172 / 5 = 8772.
    const Case cases[] = {
        {TPace::Ramp, 100, 40, 5, 40},          // the eye's power-on
        {TPace::Ramp, 5, 40, 5, 40},            // few enough already
        {TPace::Ramp, 1, 40, 1, 40},            // one step
        {TPace::Each, 0, 1, 0, 1},              // a reveal with nothing to show
        {TPace::Each, 10, 100, 10, 50},         // the palette's buttons, in five intervals
        {TPace::Each, 4, 200, 4, 200},          // the command panel's
        {TPace::Each, 80, 37, 80, 2},           // a reveal: 80 cells over its sound
        {TPace::Each, 81, 10, 81, 1},           // at least a ms apart
        {TPace::AlongSound, 255, 172, 5, 8772}, // the song's fade: the same 43860 ms
        {TPace::AlongSound, 255, 0, 5, 0},      // no span to spread
    };
    Choreography choreography;
    for (const Case& c : cases) {
        const auto count = static_cast<std::uint8_t>(c.count);
        // The case before left Quick on, and the tabled timing must come back unchanged with it
        // off.
        choreography.Quick = false;
        const TStepTiming tabled = choreography.Timing(c.pace, count, c.interval);
        EXPECT_EQ(tabled.Count, count);
        EXPECT_EQ(tabled.Interval, c.interval);
        EXPECT_TRUE(choreography.Shakes());
        choreography.Quick = true;
        const TStepTiming quick = choreography.Timing(c.pace, count, c.interval);
        EXPECT_EQ(quick.Count, c.quick_count) << c.count << " steps of " << c.interval;
        EXPECT_EQ(quick.Interval, c.quick_interval) << c.count << " steps of " << c.interval;
        EXPECT_FALSE(choreography.Shakes());
    }
}
