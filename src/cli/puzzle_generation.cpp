// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/puzzle_generation.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "cli/stop_signals.h"
#include "solver/logic_generator.h"
#include "solver/puzzle_text.h"

namespace cli {

// Starts workers that take puzzle numbers in turn, make each grid and leave it in a queue, which
// the calling thread prints from the front. The queue and both counters are guarded by the run
// state's mutex, and its condition variable serves both directions: a made puzzle wakes the
// printing, a printed one makes room for the workers. A timeout raises the shared stop flag, and
// the workers are joined before the exit status is chosen.
int GeneratePuzzles(const SolveOptions& options)
{
    RunState& state = TheRunState();
    TakeStopSignals();
    const auto started = std::chrono::steady_clock::now();
    // Two draws of random_device fill the high and the low half of the 64-bit seed.
    const std::uint64_t seed =
        options.seed ? *options.seed : (std::uint64_t{std::random_device{}()} << 32 | std::random_device{}());
    const std::uint64_t total = options.generate;
    unsigned jobs = options.jobs != 0 ? options.jobs : std::max(1u, std::thread::hardware_concurrency());
    // No more threads than puzzles; with a total of 0 none is started and the printing loop does
    // not run.
    if (jobs > total) jobs = static_cast<unsigned>(total);
    // 2 jobs give a window of 16, 8 jobs one of 32.
    const std::uint64_t window = std::max<std::uint64_t>(16, std::uint64_t{4} * jobs);

    std::uint64_t next = 0;                     // the next puzzle to take
    std::deque<std::optional<GridDigits>> made; // of the puzzles printed, printed + 1...
    std::uint64_t printed = 0;
    const auto work = [&] {
        for (;;) {
            std::uint64_t index = 0;
            {
                std::unique_lock lock(state.mutex);
                state.changed.wait(lock, [&] { return state.stop.load() || next - printed < window; });
                if (state.stop.load() || next == total) return;
                index = next++;
            }
            const std::optional<GridDigits> puzzle =
                GeneratePuzzle(SeedOf(seed, index), options.level, options.symmetric, &state.stop);
            if (!puzzle) return;
            std::lock_guard lock(state.mutex);
            // Printing cannot pass a puzzle that is not yet made, so the subtraction does not
            // wrap. Puzzle 7 with 5 printed goes to slot 2, and the resize leaves slots of slower
            // workers empty.
            const std::uint64_t slot = index - printed;
            if (made.size() <= slot) made.resize(slot + 1);
            made[slot] = *puzzle;
            state.changed.notify_all();
        }
    };
    std::vector<std::thread> workers;
    for (unsigned i = 0; i < jobs; ++i) {
        try {
            workers.emplace_back(work);
        } catch (const std::system_error& error) {
            if (workers.empty()) {
                std::fprintf(stderr, "vantrel-solve: cannot start a thread: %s\n", error.what());
                return 1;
            }
            break;
        }
    }

    // Counted from the start of the whole run, not per puzzle; without a timeout it is not used.
    const auto deadline = started + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                        std::chrono::duration<long double>(options.timeout > 0 ? options.timeout : 0));
    bool timed_out = false;
    std::string line;
    while (printed < total) {
        {
            std::unique_lock lock(state.mutex);
            // The front can be empty while later slots are filled, when a later puzzle was made
            // first.
            const auto ready = [&] { return state.signal != 0 || (!made.empty() && made.front()); };
            if (options.timeout > 0) {
                // The result is that of the condition, so a puzzle that is ready at the deadline
                // is still printed.
                timed_out = !state.changed.wait_until(lock, deadline, ready);
            } else {
                state.changed.wait(lock, ready);
            }
            if (state.signal != 0) EndBySignal(state.signal);
            if (timed_out) {
                state.stop.store(true);
                // Workers waiting for room see the stop flag only once woken.
                state.changed.notify_all();
                break;
            }
            line = WritePuzzleLine(*made.front());
            made.pop_front();
            ++printed;
            state.changed.notify_all(); // room for another puzzle
        }
        // Written without the lock, so that a slow output does not hold up the workers.
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fflush(stdout);
    }
    // The workers use this function's locals by reference, so they must end before it returns;
    // they also need the mutex to end, so it is locked only afterwards.
    for (std::thread& worker : workers) worker.join();
    std::lock_guard lock(state.mutex);
    if (state.signal != 0) return 128 + state.signal;
    if (timed_out) {
        std::fprintf(stderr, "vantrel-solve: --generate stopped at the timeout: %llu of %llu puzzles made\n",
                     static_cast<unsigned long long>(printed), static_cast<unsigned long long>(total));
        return 1;
    }
    return 0;
}

} // namespace cli
