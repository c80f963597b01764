// SPDX-License-Identifier: GPL-3.0-or-later
// What the threads of a run of vantrel-solve share with the thread that
// takes Ctrl+C and SIGTERM: the flag every search looks at, and the signal
// that ended the run, with the lock and the condition that guard them.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace cli {

// It lives as long as the process: the signal thread waits on it to the very
// end and is never joined.
struct RunState {
    std::atomic<bool> stop{false};   // every search looks at it
    std::mutex mutex;                // guards signal, and the run's own progress
    std::condition_variable changed; // progress, the end of the puzzles, a signal
    int signal = 0;                  // the signal that ended the run, 0 while none has
};

RunState& TheRunState();

// Before any other thread starts: Ctrl+C and SIGTERM go to the signal thread
// from here on, which stops every search, sets the run's signal and wakes
// its waiters. A signal the caller has us ignore stays ignored.
void TakeStopSignals();

// Ends the process as the signal would: what was printed stays whole; the
// searches still running end with the process.
[[noreturn]] void EndBySignal(int signal);

} // namespace cli
