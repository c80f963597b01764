// SPDX-License-Identifier: GPL-3.0-or-later
// PlaySound in real time: through PulseAudio streams on a sound server, or
// silently on the clock when there is none. run_with_sound_server.sh starts a
// private PulseAudio (VANTREL_SOUND_SERVER=1) or makes sure none is reachable
// (0).
#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "platform/desktop/pulse_audio_output.h"
#include "platform/desktop/realtime_scheduler.h"
#include "platform/services.h"
#include "sound/effects.h"
#include "sound_fixture.h"

using namespace sound_test;

namespace {

constexpr std::uint8_t Start = 4;
constexpr std::uint8_t Level = 5;
constexpr std::uint8_t End = 6;

platform::RealtimeScheduler* scheduler = nullptr;

bool ServerExpected()
{
    return qEnvironmentVariable("VANTREL_SOUND_SERVER") == QStringLiteral("1");
}

// Runs the event loop until `done` or `limit_ms` has passed.
bool RunUntil(const std::function<bool()>& done, int limit_ms)
{
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(2);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (done()) {
            loop.quit();
        }
    });
    QTimer::singleShot(limit_ms, &loop, &QEventLoop::quit);
    poll.start();
    loop.exec();
    return done();
}

std::size_t Ends(const RecordingWindow& window)
{
    return window.Phase(End).size();
}

enum class Kind { Opened, Device };

std::string Name(Kind kind)
{
    return kind == Kind::Opened ? "the output OpenAudioOutput picks" : "PulseAudioOutput";
}

class DeviceTest : public ::testing::Test {
protected:
    void Use(Kind kind)
    {
        services.reset();
        output.reset();
        pulse_output = nullptr;
        if (kind == Kind::Opened) {
            output = platform::OpenAudioOutput();
        } else {
            output = std::make_unique<platform::PulseAudioOutput>();
        }
        pulse_output = dynamic_cast<platform::PulseAudioOutput*>(output.get());
        services.emplace(platform::Services{.scheduler = scheduler, .audio_output = output.get()});
    }
    ~DeviceTest() override
    {
        services.reset();
        RunUntil([] { return false; }, 50); // let released streams go
    }

    // One sound, from its start to its end, as its window saw it.
    void ExpectRegularReports(const RecordingWindow& window, double played_at, double length_ms,
                              const std::string& what)
    {
        std::string trace = what + ", reports (phase@ms):";
        for (const Report& r : window.reports) {
            trace += " " + std::to_string(r.phase) + "@" + std::to_string(static_cast<int>(r.at_ms - played_at));
        }
        SCOPED_TRACE(trace);
        ASSERT_GE(window.reports.size(), 2u);
        EXPECT_EQ(window.reports.front().phase, Start);
        EXPECT_EQ(window.reports.back().phase, End);
        EXPECT_EQ(window.Phase(Start).size(), 1u);
        EXPECT_EQ(Ends(window), 1u);
        const double ended = window.reports.back().at_ms - played_at;
        EXPECT_GE(ended, length_ms - 2) << "the end comes after the whole sound";
        EXPECT_LE(ended, length_ms + 1000) << "and within a second of it";

        // Every 40 ms while it plays. A busy machine may hold the timer back
        // now and then, so the typical gap is checked, and that few are lost.
        const auto levels = window.Phase(Level);
        EXPECT_GE(static_cast<double>(levels.size()), 0.6 * (length_ms / 40 - 1)) << "level reports";
        std::vector<double> gaps;
        double previous = window.reports.front().at_ms;
        for (const Report& r : levels) {
            gaps.push_back(r.at_ms - previous);
            previous = r.at_ms;
        }
        if (!gaps.empty()) {
            std::nth_element(gaps.begin(), gaps.begin() + static_cast<std::ptrdiff_t>(gaps.size() / 2), gaps.end());
            EXPECT_NEAR(gaps[gaps.size() / 2], 40, 6) << "median time between level reports";
        }
        EXPECT_EQ(window.reports.back().data, levels.empty() ? 0u : levels.back().data);
    }

    std::unique_ptr<platform::AudioOutput> output;
    std::optional<platform::ServicesScope> services; // the output in use, with the process's scheduler
    platform::PulseAudioOutput* pulse_output = nullptr;
};

// The output is there at once and finds the device on its audio thread:
// sounds played before it has are neither lost nor kept off the device.
TEST_F(DeviceTest, SoundsPlayedAsTheOutputOpensAllPlayOnTheServerWhenThereIsOne)
{
    Use(Kind::Opened);
    ASSERT_NE(pulse_output, nullptr);
    std::vector<std::unique_ptr<RecordingWindow>> windows;
    std::vector<double> played;
    for (const char* name : {"STEPS16", "STEREO8", "STEPS16"}) {
        windows.push_back(std::make_unique<RecordingWindow>(*scheduler));
        played.push_back(scheduler->Now());
        PlaySound(windows.back()->handle, 0, name, 1.0);
    }
    EXPECT_EQ(pulse_output->HasDevice(), ServerExpected());
    ASSERT_TRUE(RunUntil(
        [&] { return std::all_of(windows.begin(), windows.end(), [](const auto& w) { return Ends(*w) > 0; }); }, 5000));
    const double lengths[] = {400, 200, 400};
    for (std::size_t i = 0; i < windows.size(); ++i) {
        ExpectRegularReports(*windows[i], played[i], lengths[i],
                             "sound " + std::to_string(i) + " played at the opening");
    }
    EXPECT_EQ(pulse_output->StreamsOnDevice(), ServerExpected() ? 3u : 0u);
}

TEST_F(DeviceTest, PcmAndMp3ReportLevelsEveryFortyMsAndEndAfterTheirLength)
{
    struct Case {
        const char* name;
        double length_ms;
    };
    for (Kind kind : {Kind::Opened, Kind::Device}) {
        Use(kind);
        for (const Case& c : {Case{"STEPS16", 400}, Case{"BURST_MP3", 600}, Case{"STEREO8", 200}}) {
            const std::string what = std::string(c.name) + " on " + Name(kind);
            const std::size_t before = pulse_output ? pulse_output->StreamsOnDevice() : 0;
            RecordingWindow window(*scheduler);
            const double played_at = scheduler->Now();
            PlaySound(window.handle, 9, c.name, 1.0);
            ASSERT_TRUE(RunUntil([&] { return Ends(window) > 0; }, 5000)) << what << ": no end";
            ExpectRegularReports(window, played_at, c.length_ms, what);
            if (pulse_output) {
                EXPECT_EQ(pulse_output->StreamsOnDevice() - before, ServerExpected() ? 1u : 0u)
                    << what << ": played on the device only when there is one";
            }
            // What was heard is what the file holds: each level is the peak
            // of one of its segments (or of two neighbours: still one of them).
            if (std::string(c.name) == "STEPS16") {
                const std::set<std::uint32_t> peaks(Steps16Peaks.begin(), Steps16Peaks.end());
                for (std::uint32_t level : window.Levels()) {
                    EXPECT_TRUE(peaks.contains(level)) << what << ": level " << level;
                }
            } else if (std::string(c.name) == "BURST_MP3") {
                const auto levels = window.Levels();
                EXPECT_GT(*std::max_element(levels.begin(), levels.end()), 12000u) << what << ": the tone";
                EXPECT_LT(levels.front(), 2000u) << what << ": the silence before it";
            }
        }
    }
}

// The lock sound's pattern: five plays 40 ms apart, at 0.2.
TEST_F(DeviceTest, FiveSoundsAtOnceEachEndOnce)
{
    for (Kind kind : {Kind::Opened, Kind::Device}) {
        Use(kind);
        std::vector<std::unique_ptr<RecordingWindow>> windows;
        std::vector<double> played;
        for (int i = 0; i < 5; ++i) {
            windows.push_back(std::make_unique<RecordingWindow>(*scheduler));
            played.push_back(scheduler->Now());
            PlaySound(windows.back()->handle, 0, "STEPS16", 0.2);
            RunUntil([] { return false; }, 40);
        }
        ASSERT_TRUE(RunUntil(
            [&] { return std::all_of(windows.begin(), windows.end(), [](const auto& w) { return Ends(*w) > 0; }); },
            5000));
        for (std::size_t i = 0; i < windows.size(); ++i) {
            ExpectRegularReports(*windows[i], played[i], 400, Name(kind) + ", sound " + std::to_string(i));
            for (std::uint32_t level : windows[i]->Levels()) {
                EXPECT_LE(level, 6554u);
            }
        }
    }
}

// A blocking pause of the user-interface thread does not hold the sound
// back: it ends during the pause, and its end is the first thing handled.
TEST_F(DeviceTest, PlaybackGoesOnDuringABlockingPause)
{
    for (Kind kind : {Kind::Opened, Kind::Device}) {
        Use(kind);
        RecordingWindow window(*scheduler);
        const double played_at = scheduler->Now();
        PlaySound(window.handle, 74, "STEPS16", 1.0);
        scheduler->Pause(700);
        ASSERT_TRUE(RunUntil([&] { return Ends(window) > 0; }, 2000)) << Name(kind);
        EXPECT_LT(window.Phase(End).front().at_ms - played_at, 700 + 200) << Name(kind);
        EXPECT_EQ(window.Phase(Level).size(), 0u) << Name(kind);
    }
}

// A steady tone at 8 kHz, mono.
class ToneSource : public platform::AudioSource {
public:
    ToneSource(std::int16_t peak, std::int64_t frames) : peak_(peak), frames_(frames) { }
    int Rate() const override { return 8000; }
    int Channels() const override { return 1; }
    std::int64_t Frames() const override { return frames_; }
    std::size_t Read(std::int16_t* out, std::size_t frames) override
    {
        const auto n = static_cast<std::size_t>(std::min<std::int64_t>(frames_ - read_, std::int64_t(frames)));
        for (std::size_t i = 0; i < n; ++i) {
            out[i] = (read_ + std::int64_t(i)) % 2 == 0 ? peak_ : std::int16_t(-peak_);
        }
        read_ += std::int64_t(n);
        return n;
    }

private:
    const std::int16_t peak_;
    const std::int64_t frames_;
    std::int64_t read_ = 0;
};

// A sound several times longer than the level's history, on the server's
// streams or on the clock: its level never drops out while it plays, and it
// ends once, after its length.
TEST_F(DeviceTest, ALongSoundKeepsItsLevelToItsEnd)
{
    Use(Kind::Device);
    constexpr double LengthMs = 3000;
    std::atomic<int> ends{0};
    std::atomic<double> ended_ms{0};
    const auto played = std::chrono::steady_clock::now();
    const platform::AudioStreamId id =
        output->Play(std::make_unique<ToneSource>(10000, std::int64_t(LengthMs * 8)), 1.0f, [&] {
            ended_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - played).count();
            ++ends;
        });
    // Once it is heard (the server may take a moment to start it), every
    // level is the tone's.
    std::vector<std::pair<double, std::uint16_t>> levels;
    const bool ended = RunUntil(
        [&] {
            if (const auto level = output->Level(id)) {
                levels.emplace_back(
                    std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - played).count(),
                    *level);
            }
            return ends > 0;
        },
        LengthMs + 3000);
    output->Release(id);
    ASSERT_TRUE(ended);
    EXPECT_EQ(ends, 1);
    EXPECT_GE(ended_ms, LengthMs - 2) << "the end comes after the whole sound";
    EXPECT_LE(ended_ms, LengthMs + 1000) << "and within a second of it";
    const auto heard = std::find_if(levels.begin(), levels.end(), [](const auto& l) { return l.second > 0; });
    ASSERT_NE(heard, levels.end()) << "never heard";
    EXPECT_LT(heard->first, 1500) << "heard late";
    for (auto l = heard; l != levels.end(); ++l) {
        if (l->second != 10000) {
            ADD_FAILURE() << "level " << l->second << " at " << l->first << " ms";
            break;
        }
    }
    EXPECT_GT(levels.back().first, LengthMs - 200) << "levels to the end";
}

// Runs last: it stops the sound server under a playing sound. The sound
// goes on on the clock and ends; a sound played afterwards ends too. Once
// the server is back, the next sound plays on it.
TEST_F(DeviceTest, SoundsEndWhenTheServerGoesAwayAndComeBackWithIt)
{
    const int server = qEnvironmentVariableIntValue("VANTREL_SOUND_SERVER_PID");
    if (!ServerExpected() || server <= 0) {
        GTEST_SKIP() << "needs the private sound server";
    }
    Use(Kind::Device);
    RecordingWindow window(*scheduler);
    const double played_at = scheduler->Now();
    PlaySound(window.handle, 81, "BURST_MP3", 1.0);
    RunUntil([] { return false; }, 150);
    ASSERT_EQ(::kill(server, SIGKILL), 0);
    ASSERT_TRUE(RunUntil([&] { return Ends(window) > 0; }, 6000)) << "no end after the server went away";
    EXPECT_EQ(window.Phase(Start).size(), 1u);
    EXPECT_EQ(Ends(window), 1u);
    const double ended = window.Phase(End).front().at_ms - played_at;
    EXPECT_GE(ended, 600 - 2);
    EXPECT_LE(ended, 600 + 3000);

    RecordingWindow after(*scheduler);
    const double later = scheduler->Now();
    PlaySound(after.handle, 82, "STEPS16", 1.0);
    ASSERT_TRUE(RunUntil([&] { return Ends(after) > 0; }, 5000)) << "no end with no server";
    ExpectRegularReports(after, later, 400, "after the server went away");
    EXPECT_EQ(pulse_output->StreamsOnDevice(), 1u);

    const QByteArray start = qgetenv("VANTREL_SOUND_SERVER_START");
    ASSERT_FALSE(start.isEmpty());
    ASSERT_EQ(std::system(start.constData()), 0);
    RecordingWindow back(*scheduler);
    const double restarted = scheduler->Now();
    PlaySound(back.handle, 83, "STEPS16", 1.0);
    ASSERT_TRUE(RunUntil([&] { return Ends(back) > 0; }, 5000)) << "no end with the server back";
    ExpectRegularReports(back, restarted, 400, "with the server back");
    EXPECT_EQ(pulse_output->StreamsOnDevice(), 2u) << "the first sound after the server is back plays on it";
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    platform::RealtimeScheduler realtime;
    scheduler = &realtime;
    int status = 0;
    {
        platform::ServicesScope services({.scheduler = &realtime});
        resources::Rescan();
        status = RUN_ALL_TESTS();
    }
    realtime.Close();
    return status;
}
