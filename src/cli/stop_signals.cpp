// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/stop_signals.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <pthread.h>
#include <system_error>
#include <thread>

namespace cli {

namespace {

// Ctrl+C and SIGTERM are taken by a thread of their own, out of signal
// context: it stops every search and wakes the printing thread, which ends
// the run at once. A signal the caller has us ignore stays ignored.
sigset_t StopSignals()
{
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : {SIGINT, SIGTERM}) {
        struct sigaction action { };
        if (sigaction(signal, nullptr, &action) == 0 && action.sa_handler != SIG_IGN) {
            sigaddset(&set, signal);
        }
    }
    return set;
}

void WaitForStopSignal(sigset_t set)
{
    int signal = 0;
    if (sigwait(&set, &signal) != 0) {
        return;
    }
    RunState& state = TheRunState();
    state.stop.store(true);
    std::lock_guard lock(state.mutex);
    state.signal = signal;
    state.changed.notify_all();
}

} // namespace

RunState& TheRunState()
{
    static RunState& state = *new RunState;
    return state;
}

void EndBySignal(int signal)
{
    // Whatever was printed stays whole; the searches still running end with
    // the process.
    std::fflush(stdout);
    std::_Exit(128 + signal);
}

void TakeStopSignals()
{
    const sigset_t signals = StopSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr); // for every thread started from here on
    try {
        if (sigismember(&signals, SIGINT) == 1 || sigismember(&signals, SIGTERM) == 1) {
            std::thread(WaitForStopSignal, signals).detach();
        }
    } catch (const std::system_error&) {
        pthread_sigmask(SIG_UNBLOCK, &signals, nullptr); // the signals end the process as they always did
    }
}

} // namespace cli
