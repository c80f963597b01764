// SPDX-License-Identifier: GPL-3.0-or-later
// What sounds cost: decoding per second of audio, the CPU of the whole
// process while five sounds play (the door's lock clicks), and the time from
// PlaySound to the sound's first samples handed to the device.
//
// Without a sound server the sounds play on the clock; to measure the device,
// run it on a private one:
//   tests/sound/run_with_sound_server.sh server build/bench/sound_bench
#include <QCoreApplication>
#include <QEventLoop>
#include <QThread>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <chrono>
#include <ctime>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/desktop/pulse_audio_output.h"
#include "platform/desktop/realtime_scheduler.h"
#include "platform/resource_store.h"
#include "platform/scheduler.h"
#include "platform/services.h"
#include "sound/effects.h"
#include "sound/sound_source.h"

namespace {

using Clock = std::chrono::steady_clock;

platform::RealtimeScheduler* scheduler = nullptr;

// The program's sounds when they are built in, else the test fixtures.
const std::vector<std::string> DecodeCases = {"BEEP",  "LOCKDOOR", "SLIDEDOOR", "STOP_DAVE",
                                              "DAISY", "STEPS16",  "BURST_MP3"};

// Runs the event loop until `done` (checked every `poll_ms`) or the limit.
void RunEvents(const std::function<bool()>& done, int limit_ms, int poll_ms = 1)
{
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(poll_ms);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (done()) {
            loop.quit();
        }
    });
    QTimer::singleShot(limit_ms, &loop, &QEventLoop::quit);
    poll.start();
    loop.exec();
}

double CpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void BM_Decode(benchmark::State& state, const std::string& name)
{
    const resources::Bytes bytes = *resources::Find(name);
    double audio_seconds = 0;
    std::vector<std::int16_t> buffer(4096 * 2);
    for (auto _ : state) {
        auto source = sound::OpenSound(bytes);
        std::size_t got = 0;
        while ((got = source->Read(buffer.data(), 4096)) > 0) {
            benchmark::DoNotOptimize(buffer.data());
        }
        audio_seconds += static_cast<double>(source->Frames()) / source->Rate();
    }
    // Microseconds of decoding per second of audio.
    state.counters["decode_us_per_audio_s"] =
        benchmark::Counter(audio_seconds / 1e6, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// Five plays 40 ms apart at 0.2, each with its level timer and its end, the
// way the door latches; CPU of the whole process over the time they play.
void BM_FiveSoundsCpu(benchmark::State& state, const std::string& name)
{
    auto output = platform::OpenAudioOutput();
    platform::ServicesScope services({.scheduler = scheduler, .audio_output = output.get()});
    struct Counter : platform::MessageTarget {
        int ends = 0;
        void HandleMessage(std::uint32_t wparam, std::uint32_t) override { ends += ((wparam >> 8) & 0x7F) == 6; }
    } window;
    const platform::WindowHandle handle = scheduler->Register(&window);
    double cpu = 0;
    double wall = 0;
    for (auto _ : state) {
        window.ends = 0;
        const double cpu_start = CpuSeconds();
        const auto start = Clock::now();
        for (int i = 0; i < 5; ++i) {
            PlaySound(handle, 0, name, 0.2);
            RunEvents([] { return false; }, 40, 50);
        }
        RunEvents([&] { return window.ends == 5; }, 20'000, 50);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        state.SetIterationTime(seconds);
        wall += seconds;
        cpu += CpuSeconds() - cpu_start;
    }
    scheduler->Unregister(handle);
    state.counters["cpu_percent"] = 100.0 * cpu / wall;
    auto* pulse = dynamic_cast<platform::PulseAudioOutput*>(output.get());
    state.counters["on_device"] = pulse ? static_cast<double>(pulse->StreamsOnDevice()) : 0.0;
}

// From PlaySound to the sound's first samples handed to the device. Each
// sound is played to its end before the next.
void BM_StartLatency(benchmark::State& state, const std::string& name)
{
    platform::PulseAudioOutput output;
    platform::ServicesScope services({.scheduler = scheduler, .audio_output = &output});
    struct Counter : platform::MessageTarget {
        int ends = 0;
        void HandleMessage(std::uint32_t wparam, std::uint32_t) override { ends += ((wparam >> 8) & 0x7F) == 6; }
    } window;
    const platform::WindowHandle handle = scheduler->Register(&window);
    for (auto _ : state) {
        const std::size_t before = output.StreamsOnDevice();
        window.ends = 0;
        const auto start = Clock::now();
        PlaySound(handle, 0, name, 1.0);
        while (output.StreamsOnDevice() == before && Clock::now() - start < std::chrono::seconds(2)) {
            QThread::usleep(50);
        }
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        if (output.StreamsOnDevice() == before) {
            state.SkipWithError("no audio device: run it on a sound server");
            break;
        }
        RunEvents([&] { return window.ends == 1; }, 20'000);
    }
    scheduler->Unregister(handle);
}

const char* FirstPresent(std::initializer_list<const char*> names)
{
    for (const char* name : names) {
        if (resources::Find(name)) {
            return name;
        }
    }
    return nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    platform::RealtimeScheduler realtime;
    scheduler = &realtime;
    std::optional<platform::ServicesScope> services(std::in_place, platform::Services{.scheduler = &realtime});

    for (const std::string& name : DecodeCases) {
        if (resources::Find(name)) {
            benchmark::RegisterBenchmark(("Decode/" + name).c_str(), BM_Decode, name);
        }
    }
    if (const char* lock = FirstPresent({"LOCKDOOR", "STEPS16"})) {
        benchmark::RegisterBenchmark((std::string("FiveSoundsCpu/") + lock).c_str(), BM_FiveSoundsCpu, lock)
            ->UseManualTime()
            ->Iterations(3)
            ->Unit(benchmark::kMillisecond);
    }
    for (const char* name : {FirstPresent({"BEEP", "STEPS16"}), FirstPresent({"SLAP", "BURST_MP3"})}) {
        if (name) {
            benchmark::RegisterBenchmark((std::string("StartLatency/") + name).c_str(), BM_StartLatency, name)
                ->UseManualTime()
                ->Iterations(10)
                ->Unit(benchmark::kMillisecond);
        }
    }

    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    services.reset();
    realtime.Close();
    return 0;
}
