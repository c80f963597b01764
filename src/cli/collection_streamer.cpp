// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/collection_streamer.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <functional>
#include <limits>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <vector>

#include "cli/output_format.h"
#include "cli/puzzle_reader.h"
#include "cli/puzzle_report.h"
#include "cli/stop_signals.h"
#include "solver/search_priority.h"

namespace cli {

namespace {

// Puzzles read but not yet printed, at most: a few thousand short reports,
// so that a slow puzzle does not keep the other workers idle for long.
std::size_t Window(unsigned jobs)
{
    return std::max<std::size_t>(4096, std::size_t{16} * jobs);
}

// With --fast, the puzzles of a collection a worker takes at once: a few
// milliseconds of solving, against a microsecond of handing over.
constexpr std::size_t FastBatch = 1024;

// Batches read but not yet printed, at most, with --fast --lines: enough for
// every worker to have a few in hand, a few MiB of reports in all.
std::size_t FastWindow(unsigned jobs)
{
    return std::max<std::size_t>(8, std::size_t{4} * jobs);
}

// The progress of the run, guarded by the run state's mutex, but for the
// source and the numbering of its puzzles, which have a lock of their own.
struct Stream {
    RunState& run = TheRunState();

    std::mutex take_mutex;   // the source, and the numbering of its puzzles
    std::size_t taken = 0;   // batches numbered so far
    std::size_t puzzles = 0; // puzzles taken so far

    std::deque<std::optional<SolveReport>> pending; // of the batches printed, printed + 1...
    std::size_t printed = 0;
    std::size_t total = std::numeric_limits<std::size_t>::max(); // known once the source has ended
};

// Takes the puzzles one batch after the other, in their order, until none is
// left or a signal ends the run; never more than the window of batches ahead
// of the printing.
void Work(const SolveOptions& options, PuzzleSource& source, Stream& stream, std::size_t batch, std::size_t window)
{
    RunState& run = stream.run;
    // The own search's priority is raised once for the thread, not around
    // each puzzle: those are a handful of system calls per puzzle otherwise.
    std::optional<SearchPriority> priority;
    if (!options.fast && !options.explain && !options.hint) priority.emplace();
    std::vector<PuzzleInput> tasks(batch); // their storage kept from batch to batch
    for (;;) {
        std::size_t index = 0, first = 0, count = 0;
        {
            // Standard input and collections are read while the next puzzles
            // are taken, so that they are read in order.
            std::lock_guard take(stream.take_mutex);
            {
                std::unique_lock lock(run.mutex);
                run.changed.wait(lock, [&] { return run.signal != 0 || stream.taken - stream.printed < window; });
                if (run.signal != 0) {
                    return;
                }
            }
            while (count < batch && (count == 0 || source.Ready()) && source.Next(tasks[count])) ++count;
            if (count == 0) {
                std::lock_guard lock(run.mutex);
                stream.total = stream.taken;
                run.changed.notify_all();
                return;
            }
            index = stream.taken++;
            first = stream.puzzles;
            stream.puzzles += count;
        }
        std::optional<SolveReport> report{std::in_place};
        for (std::size_t i = 0; i < count; ++i) {
            PuzzleInput& task = tasks[i];
            PuzzleSource::ReadUnread(task);
            if (!options.tsv && first + i > 0) {
                report->out += '\n'; // between two puzzles
            }
            if (!ReportPuzzle(task, options, run.stop, *report)) {
                return;
            }
        }
        std::lock_guard lock(run.mutex);
        const std::size_t slot = index - stream.printed;
        if (stream.pending.size() <= slot) {
            stream.pending.resize(slot + 1);
        }
        stream.pending[slot] = std::move(report);
        run.changed.notify_all();
    }
}

} // namespace

int StreamPuzzles(const SolveOptions& options)
{
    Stream stream;
    RunState& run = stream.run;
    TakeStopSignals();

    unsigned jobs = options.jobs != 0 ? options.jobs : std::max(1u, std::thread::hardware_concurrency());
    if (!options.lines && jobs > options.files.size()) {
        jobs = static_cast<unsigned>(options.files.size());
    }
    PuzzleSource source(options);
    const bool batched = options.fast && options.lines;
    const std::size_t batch = batched ? FastBatch : 1;
    const std::size_t window = batched ? FastWindow(jobs) : Window(jobs);
    std::vector<std::thread> workers;
    for (unsigned i = 0; i < jobs; ++i) {
        try {
            workers.emplace_back(Work, std::cref(options), std::ref(source), std::ref(stream), batch, window);
        } catch (const std::system_error& error) {
            if (workers.empty()) {
                std::fprintf(stderr, "vantrel-solve: cannot start a thread: %s\n", error.what());
                return 1;
            }
            break; // the threads there are take on all the puzzles
        }
    }

    bool all_solved = true;
    for (std::size_t i = 0;; ++i) {
        SolveReport report;
        {
            std::unique_lock lock(run.mutex);
            const auto ready = [&] {
                return run.signal != 0 || i == stream.total || (!stream.pending.empty() && stream.pending.front());
            };
            if (!ready()) {
                // What is printed shows while the next puzzle is solved.
                lock.unlock();
                std::fflush(stdout);
                lock.lock();
                run.changed.wait(lock, ready);
            }
            if (run.signal != 0) {
                EndBySignal(run.signal);
            }
            if (i == stream.total) {
                break;
            }
            report = std::move(*stream.pending.front());
            stream.pending.pop_front();
            ++stream.printed;
            run.changed.notify_all(); // room for another puzzle
        }
        std::size_t written = 0;
        for (const auto& [at, err] : report.err) {
            std::fwrite(report.out.data() + written, 1, at - written, stdout);
            written = at;
            std::fflush(stdout); // the two streams in the order of the puzzles
            std::fwrite(err.data(), 1, err.size(), stderr);
        }
        std::fwrite(report.out.data() + written, 1, report.out.size() - written, stdout);
        all_solved = report.all_solved && all_solved;
    }
    std::fflush(stdout);
    for (std::thread& worker : workers) {
        worker.join();
    }
    std::lock_guard lock(run.mutex);
    if (run.signal != 0) {
        return 128 + run.signal;
    }
    return all_solved ? 0 : 1;
}

} // namespace cli
