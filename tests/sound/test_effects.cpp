// SPDX-License-Identifier: GPL-3.0-or-later
// PlaySound and SoundLength under the simulated clock: the reports a window
// receives, their timing and their levels, computed from the fixture sounds.
#include <gtest/gtest.h>

#include <string>

#include "platform/assertion.h"
#include "platform/audio_clock_output.h"
#include "platform/services.h"
#include "platform/stage/simulated_scheduler.h"
#include "sound/effects.h"
#include "sound_fixture.h"

using namespace sound_test;

namespace {

// The phases a report can carry: a sound sends one Start, a Level for each measurement, then one
// End.
constexpr std::uint8_t Start = 4;
constexpr std::uint8_t Level = 5;
constexpr std::uint8_t End = 6;

// Plays sounds on a simulated clock, so report times are exact and can be compared without a
// tolerance. A test makes a RecordingWindow, calls PlaySound with its handle, runs the scheduler
// until quiet and checks what the window recorded.
class EffectsTest : public ::testing::Test {
protected:
    EffectsTest() { resources::Rescan(); }

    // Runs until every sound has been let go.
    void RunToQuiet() { ASSERT_TRUE(scheduler.RunUntilQuiet(120'000)); }

    // The whole life of one sound as its window saw it.
    static void ExpectOneSound(const RecordingWindow& window, std::uint8_t id, double start_ms,
                               const std::vector<std::uint32_t>& levels, double end_ms, const std::string& what)
    {
        // Names the case in each failure below, since many table rows share this helper.
        SCOPED_TRACE(what);
        // The two extra reports are the Start and the End. Stopping here on a wrong count also
        // keeps front() and back() off an empty list.
        ASSERT_EQ(window.reports.size(), levels.size() + 2);
        const Report& first = window.reports.front();
        EXPECT_EQ(first.phase, Start);
        EXPECT_EQ(first.data, 0u);
        EXPECT_DOUBLE_EQ(first.at_ms, start_ms);
        EXPECT_EQ(window.Levels(), levels);
        const auto level_reports = window.Phase(Level);
        for (std::size_t i = 0; i < level_reports.size(); ++i) {
            // The first level comes 40 ms after the start, not at the start itself, hence i + 1.
            EXPECT_DOUBLE_EQ(level_reports[i].at_ms, start_ms + 40.0 * static_cast<double>(i + 1)) << "level " << i;
        }
        const Report& last = window.reports.back();
        EXPECT_EQ(last.phase, End);
        EXPECT_DOUBLE_EQ(last.at_ms, end_ms);
        EXPECT_EQ(last.data, levels.empty() ? 0u : levels.back()) << "the end carries the last level";
        for (const Report& r : window.reports) {
            EXPECT_EQ(r.id, id);
            EXPECT_EQ(r.step, 0);
            EXPECT_EQ(r.count, 0);
        }
    }

    // The order of these members matters: output uses the scheduler and services points to both,
    // so services is built last and destroyed first.
    platform::SimulatedScheduler scheduler;
    platform::ClockAudioOutput output{scheduler};
    platform::ServicesScope services{{.scheduler = &scheduler, .audio_output = &output}};
};

// Takes the first `count` peaks in the 32-bit type that reports carry; count must not exceed the
// number of peaks.
std::vector<std::uint32_t> Widen(const std::vector<std::uint16_t>& peaks, std::size_t count)
{
    return {peaks.begin(), peaks.begin() + static_cast<std::ptrdiff_t>(count)};
}

TEST_F(EffectsTest, PostsTheStartWhilePlaySoundRuns)
{
    RecordingWindow window(scheduler);
    // The posts with ids 100 and 101 bracket the call. The Start arriving between them shows that
    // it was queued during PlaySound, not by a later step.
    scheduler.Post(window.handle, 100, 0);
    PlaySound(window.handle, 36, "STEPS16", 1.0);
    scheduler.Post(window.handle, 101, 0);
    scheduler.RunDue();
    ASSERT_EQ(window.reports.size(), 3u);
    EXPECT_EQ(window.reports[0].id, 100);
    EXPECT_EQ(window.reports[1].phase, Start);
    EXPECT_EQ(window.reports[1].id, 36);
    EXPECT_EQ(window.reports[2].id, 101);
}

// A level report sees the 20 ms before it: at 40 k ms, the second half of
// the k-th 40 ms segment. The sound ends before a report at its length.
TEST_F(EffectsTest, ReportsPeaksEveryFortyMsThenOneEndWithTheLastLevel)
{
    struct Case {
        const char* name;
        std::vector<std::uint32_t> levels;
        double length_ms;
    };
    // The last peak of each fixture is left out: STEPS16 lasts 400 ms, so its tenth report would
    // fall on its end, and STEREO8 likewise gives four levels in 200 ms. The lower-case name must
    // find the same sound.
    for (const Case& c : {Case{"STEPS16", Widen(Steps16Peaks, 9), 400}, Case{"STEREO8", Widen(Stereo8Peaks, 4), 200},
                          Case{"steps16", Widen(Steps16Peaks, 9), 400}}) {
        RecordingWindow window(scheduler);
        // The cases share one scheduler whose time runs on, so each measures from its own start.
        const double start = scheduler.Now();
        PlaySound(window.handle, 36, c.name, 1.0);
        RunToQuiet();
        ExpectOneSound(window, 36, start, c.levels, start + c.length_ms, c.name);
        EXPECT_EQ(scheduler.ActiveTimers(), 0u) << c.name << ": the level timer is stopped";
        EXPECT_EQ(output.StreamCount(), 0u) << c.name << ": the stream is let go";
    }
}

TEST_F(EffectsTest, VolumeScalesTheLevelsAndNeverRaisesThem)
{
    struct Case {
        double volume;
        std::vector<std::uint32_t> levels;
    };
    const std::vector<std::uint32_t> full = Widen(Steps16Peaks, 9);
    // Levels round to the nearest: 32768 * 0.2 = 6553.6 gives 6554, and 32767 * 0.2 = 6553.4 gives
    // 6553. A volume of 1.5 gives the same levels as 1.0, and a volume of 0 still reports nine
    // levels, all zero.
    for (const Case& c : {Case{1.5, full}, Case{1.0, full}, Case{0.2, {200, 6554, 0, 3200, 50, 6553, 1600, 800, 400}},
                          Case{0.0, std::vector<std::uint32_t>(9, 0)}}) {
        RecordingWindow window(scheduler);
        const double start = scheduler.Now();
        PlaySound(window.handle, 7, "STEPS16", c.volume);
        RunToQuiet();
        ExpectOneSound(window, 7, start, c.levels, start + 400, "volume " + std::to_string(c.volume));
    }
}

TEST_F(EffectsTest, TwoPlaysOfOneResourceReportIndependently)
{
    RecordingWindow first(scheduler);
    RecordingWindow second(scheduler);
    PlaySound(first.handle, 0, "STEPS16", 1.0);
    // 60 is no multiple of 40, so the two plays report at different moments: the first at 40, 80,
    // 120, the second at 100, 140, 180. A timer or volume shared between them would show in the
    // times or levels.
    scheduler.RunFor(60);
    PlaySound(second.handle, 0, "STEPS16", 0.2);
    RunToQuiet();
    ExpectOneSound(first, 0, 0, Widen(Steps16Peaks, 9), 400, "first");
    ExpectOneSound(second, 0, 60, {200, 6554, 0, 3200, 50, 6553, 1600, 800, 400}, 460, "second");
}

TEST_F(EffectsTest, EveryPlayOfOneWindowEndsOnceInAnyOrder)
{
    RecordingWindow window(scheduler);
    PlaySound(window.handle, 1, "STEPS16", 1.0);
    PlaySound(window.handle, 2, "STEREO8", 1.0);
    PlaySound(window.handle, 3, "NOT_RIFF", 1.0);
    RunToQuiet();
    std::vector<std::pair<int, double>> ends;
    for (const Report& r : window.Phase(End)) {
        ends.emplace_back(r.id, r.at_ms);
    }
    // Ends come in order of length, here the reverse of the order of the calls: the undecodable
    // sound at 0 ms, then 200 and 400.
    EXPECT_EQ(ends, (std::vector<std::pair<int, double>>{{3, 0}, {2, 200}, {1, 400}}));
    EXPECT_EQ(window.Phase(Start).size(), 3u);
}

// A blocking pause of the user-interface thread handles nothing, but the
// sound ends meanwhile; afterwards its end is handled before any timer, so
// no level was measured.
TEST_F(EffectsTest, SoundEndingDuringAPauseStillEndsOnce)
{
    RecordingWindow window(scheduler);
    PlaySound(window.handle, 74, "STEPS16", 1.0);
    // Longer than the 400 ms sound, so its end is already due when the thread handles reports
    // again.
    scheduler.Pause(1000);
    EXPECT_TRUE(window.reports.empty());
    RunToQuiet();
    ASSERT_EQ(window.reports.size(), 2u);
    EXPECT_EQ(window.reports[0].phase, Start);
    EXPECT_EQ(window.reports[1].phase, End);
    // The end carries the last level reported, and without one it carries 0.
    EXPECT_EQ(window.reports[1].data, 0u);
    EXPECT_EQ(scheduler.ActiveTimers(), 0u);
}

TEST_F(EffectsTest, SoundThatCannotBeDecodedStartsAndEndsAtOnce)
{
    for (const char* name : {"NOT_RIFF", "FLOAT32", "NO_DATA", "MP3_GARBAGE", "EMPTY"}) {
        RecordingWindow window(scheduler);
        const double start = scheduler.Now();
        PlaySound(window.handle, 80, name, 1.0);
        RunToQuiet();
        // With no levels expected, the helper wants exactly two reports, Start and End, both at
        // the time of the call.
        ExpectOneSound(window, 80, start, {}, start, name);
        // Data that is found but cannot be decoded has length 0; only a missing resource raises an
        // assertion.
        EXPECT_EQ(SoundLength(name), 0) << name;
        EXPECT_EQ(scheduler.ActiveTimers(), 0u) << name;
    }
}

TEST_F(EffectsTest, MissingResourceFailsWithTheRoutinesMessageAndPostsNothing)
{
    RecordingWindow window(scheduler);
    struct Case {
        std::function<void()> call;
        std::string message;
    };
    // Each message opens with the name of the routine that was called, so both are tried.
    for (const Case& c : {Case{[&] { PlaySound(window.handle, 36, "NO_SUCH_SOUND", 1.0); },
                               "PlaySound: La ressource NO_SUCH_SOUND n'existe pas"},
                          Case{[] { SoundLength("Nowhere"); }, "SoundLength: La ressource Nowhere n'existe pas"}}) {
        // Caught by hand, as EXPECT_THROW would check the type alone and not the message or the
        // unit.
        try {
            c.call();
            ADD_FAILURE() << "no assertion for " << c.message;
        } catch (const EAssertion& failure) {
            EXPECT_EQ(failure.what(), c.message);
            EXPECT_EQ(failure.Unit(), "Effects");
        }
    }
    // Checked before the clock runs again, so a report queued ahead of the failure would be seen
    // here.
    EXPECT_FALSE(scheduler.HasPendingWork());
    EXPECT_EQ(scheduler.ActiveTimers(), 0u);
    RunToQuiet();
    EXPECT_TRUE(window.reports.empty());
}

// Without an audio output PlaySound fails before it posts or starts anything.
TEST_F(EffectsTest, PlayingWithoutAnOutputFailsBeforeAnyReport)
{
    RecordingWindow window(scheduler);
    // Names a scheduler but no audio output, and stands in for the fixture's services until the
    // test ends.
    platform::ServicesScope no_output({.scheduler = &scheduler});
    EXPECT_THROW(PlaySound(window.handle, 36, "STEPS16", 1.0), EAssertion);
    EXPECT_FALSE(scheduler.HasPendingWork());
    EXPECT_EQ(scheduler.ActiveTimers(), 0u);
}

TEST(SoundLength, WholeMillisecondsNearestHalfToEven)
{
    // These tests do not use the fixture class, so they have to scan the resources themselves.
    resources::Rescan();
    struct Case {
        const char* name;
        std::int32_t ms;
    };
    // The two HALF cases need each other: rounding halves up would turn 1234.5 into 1235, and
    // rounding them down would turn 1235.5 into 1235.
    for (const Case& c : {Case{"HALF_1234", 1234}, // 2469 frames at 2 kHz: 1234.5 ms
                          Case{"HALF_1235", 1236}, // 2471 frames: 1235.5 ms
                          Case{"STEPS16", 400}, Case{"Stereo8", 200},
                          Case{"ODD_TAIL", 23}, // 1000 frames and a stray byte at 44.1 kHz: 22.68 ms
                          Case{"EMPTY", 0}, Case{"BURST_MP3", 600}}) { // the fact chunk's 6615 frames at 11.025 kHz
        EXPECT_EQ(SoundLength(c.name), c.ms) << c.name;
    }
}

TEST(SoundLength, RoundsLargeCountsWithoutOverflow)
{
    struct Case {
        std::int64_t frames;
        int rate;
        std::int32_t ms;
    };
    // At 2000 Hz a frame lasts half a millisecond, so 1, 3, 5 and 7 frames are 0.5, 1.5, 2.5 and
    // 3.5 ms and go to the even neighbours 0, 2, 2 and 4. Three billion frames do not fit in 32
    // bits although their length does. A negative count gives 0, where plain rounding of -0.625
    // would give -1.
    for (const Case& c : {Case{1, 2000, 0}, Case{3, 2000, 2}, Case{5, 2000, 2}, Case{7, 2000, 4},
                          Case{3'000'000'000LL, 8000, 375'000'000}, Case{-5, 8000, 0}}) {
        EXPECT_EQ(FramesToMs(c.frames, c.rate), c.ms) << c.frames << " at " << c.rate;
    }
}

// The MP3 fixture is 200 ms of silence, 200 ms of a loud tone, 200 ms of
// silence. Reports see the tone exactly where it was before encoding, so the
// coder's delay in front has been cut, and the sound lasts the fact count.
TEST_F(EffectsTest, Mp3InWaveIsTrimmedToWhereItsSamplesWere)
{
    RecordingWindow window(scheduler);
    PlaySound(window.handle, 20, "BURST_MP3", 1.0);
    RunToQuiet();
    const auto levels = window.Phase(Level);
    // 600 ms hold fifteen steps of 40 ms, and the last coincides with the end, which leaves 14.
    ASSERT_EQ(levels.size(), 14u);
    for (const Report& r : levels) {
        // A report covers the 20 ms before it, so the one at 240 ms looks at 220 to 240.
        const double window_begin = r.at_ms - 20;
        // The bounds leave room around the tone's edges, where lossy coding smears the sound. On
        // the 40 ms grid no report falls into these gaps: 40 to 200 are silent, 240 to 400 hear
        // the tone, and 440 to 560 are silent again.
        if (r.at_ms <= 200 || window_begin >= 420) {
            EXPECT_LT(r.data, 2000u) << "silence at " << r.at_ms;
        } else if (window_begin >= 210 && r.at_ms <= 400) {
            EXPECT_GT(r.data, 12000u) << "tone at " << r.at_ms;
        }
    }
    ASSERT_EQ(window.Phase(End).size(), 1u);
    EXPECT_DOUBLE_EQ(window.Phase(End).front().at_ms, 600);
}

} // namespace
