// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop side of the scheduler: Qt posted events handled one at a time
// in posting order, one stepping thread for the sequences and the timed work
// of every window (TRenderingThread), QTimers, a real sleep.
// Create it after the application object; it is meant to live until the
// process ends (sequences still under way may post to it at any time).
//
// Work run off the thread is waited for in a nested Qt event loop that
// serves only the window system: the scheduler's posts and tasks, the ticks
// of its timers and the windows' input (HandleInput) are held back and
// handled once the program is free again, the held ones first, in their
// order, the timers that fell due meanwhile ticking once each after them.
// A wait that lasts over BusyCursorDelayMs shows the busy cursor over every
// window of the program until it ends.
#pragma once

#include <memory>
#include <set>
#include <unordered_map>

#include "platform/scheduler.h"

class QTimer;

namespace platform {

class RealtimeScheduler : public Scheduler {
public:
    RealtimeScheduler();
    ~RealtimeScheduler() override;

    WindowHandle Register(MessageTarget* target) override;
    void Unregister(WindowHandle window) override;
    void Post(WindowHandle window, std::uint32_t wparam, std::uint32_t lparam) override;
    void PostTask(std::function<void()> task) override;
    void StartSequence(WindowHandle window, std::uint8_t id, std::uint8_t count, std::uint32_t data,
                       std::uint32_t interval_ms) override;
    void AtTime(double due_ms, std::function<void()> work) override;
    void Pause(std::uint32_t ms) override;
    TimerId StartTimer(std::uint32_t interval_ms, std::function<void()> tick, bool during_waits = false) override;
    void StopTimer(TimerId timer) override;
    double Now() const override;
    bool RunOffThread(const std::function<void(const std::atomic<bool>& stop)>& work) override;
    void RunInBackground(std::function<void()> work, std::function<void()> done) override;
    void StopOffThreadWork() override;
    void HandleInput(const std::function<void()>& handler) override;

    static constexpr int BusyCursorDelayMs = 500;

    // Stops delivering: posts from threads that are still running are dropped.
    void Close();

    struct Core; // shared with the threads, so that it outlives them

private:
    void TickOwedTimers();

    std::shared_ptr<Core> core_;
    struct Timer {
        QTimer* timer;
        std::function<void()> tick;
    };
    std::unordered_map<TimerId, Timer> timers_;
    TimerId next_timer_ = 1;
    std::set<TimerId> owed_ticks_;           // fell due while held back
    std::atomic<bool>* work_stop_ = nullptr; // of the work RunOffThread waits on
};

} // namespace platform
