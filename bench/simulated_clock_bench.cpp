// SPDX-License-Identifier: GPL-3.0-or-later
// Ten simulated minutes of several windows running 40 ms sequences back to
// back, each answering its end by starting the next: how much faster than
// real time the simulated clock runs them.
#include <benchmark/benchmark.h>

#include "platform/services.h"
#include "platform/stage/simulated_scheduler.h"
#include "render/render_message.h"

namespace {

struct BusyWindow : platform::MessageTarget {
    platform::WindowHandle handle = platform::NoWindow;
    std::uint64_t handled = 0;
    void HandleMessage(std::uint32_t wparam, std::uint32_t) override
    {
        ++handled;
        const TRenderMessage msg = TRenderMessage::FromParams(wparam, 0);
        if (msg.Phase == rpEnd) {
            StartRenderingThread(handle, msg.Id, 25, 0, 40); // one second of steps, again
        }
    }
};

void BM_TenSimulatedMinutes(benchmark::State& state)
{
    const int windows = static_cast<int>(state.range(0));
    constexpr double simulated_ms = 10 * 60 * 1000.0;
    std::uint64_t handled = 0;
    for (auto _ : state) {
        platform::SimulatedScheduler clock;
        platform::ServicesScope services({.scheduler = &clock});
        std::vector<BusyWindow> targets(windows);
        for (auto& target : targets) {
            target.handle = clock.Register(&target);
            StartRenderingThread(target.handle, 40, 25, 0, 40);
        }
        const auto timer = clock.StartTimer(50, [] {}); // a console tick all along
        clock.RunFor(simulated_ms);
        clock.StopTimer(timer);
        for (const auto& target : targets) handled += target.handled;
    }
    state.counters["messages"] = benchmark::Counter(static_cast<double>(handled) / state.iterations());
    state.counters["x_real_time"] = benchmark::Counter(simulated_ms / 1000.0 * static_cast<double>(state.iterations()),
                                                       benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_TenSimulatedMinutes)->Arg(6)->Arg(20)->Unit(benchmark::kMillisecond);
