// SPDX-License-Identifier: GPL-3.0-or-later
// The simulated side of the scheduler: a virtual clock and one ordered
// agenda, single-threaded and deterministic.
//
// Rules, in the order the loop applies them:
//  1. Agenda work that is due (sequence posts, audio notices) runs first:
//     those are other threads, which post as soon as their time comes.
//  2. Then one posted message (or task) is handled, in posting order.
//  3. With nothing posted, due timers tick (timers wait for a free thread).
//  4. With nothing due, the clock jumps to the next agenda item.
// A Pause advances the clock, running due agenda work (rule 1) but handling
// nothing and ticking no timer.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>

#include "platform/scheduler.h"

namespace platform {

class SimulatedScheduler : public Scheduler {
public:
    SimulatedScheduler();
    ~SimulatedScheduler() override;

    WindowHandle Register(MessageTarget* target) override;
    void Unregister(WindowHandle window) override;
    void NameWindow(WindowHandle window, const std::string& name) override { names_[window] = name; }
    // The name given to a window, or "#<handle>".
    std::string WindowName(WindowHandle window) const;
    void NameIds(WindowHandle window, std::span<const IdName> names) override { id_names_[window] = names; }
    // The window's name for `id`; nullptr when it has none.
    const char* IdNameOf(WindowHandle window, std::uint8_t id) const;
    void Post(WindowHandle window, std::uint32_t wparam, std::uint32_t lparam) override;
    void PostTask(std::function<void()> task) override;
    void StartSequence(WindowHandle window, std::uint8_t id, std::uint8_t count, std::uint32_t data,
                       std::uint32_t interval_ms) override;
    void AtTime(double due_ms, std::function<void()> work) override;
    void Pause(std::uint32_t ms) override;
    TimerId StartTimer(std::uint32_t interval_ms, std::function<void()> tick, bool during_waits = false) override;
    void StopTimer(TimerId timer) override;
    double Now() const override { return now_; }
    // Inline: the work takes no simulated time, and nothing else can happen
    // meanwhile, so it runs to its end, unless `off_thread` takes it over.
    bool RunOffThread(const std::function<void(const std::atomic<bool>& stop)>& work) override;
    void RunInBackground(std::function<void()> work, std::function<void()> done) override;

    // Runs everything that happens up to now + ms, then sets the clock there.
    void RunFor(double ms);
    // Runs until nothing is pending but timers (or `stop` says so), at most
    // `limit_ms` of simulated time. True when it became quiet.
    bool RunUntilQuiet(double limit_ms, const std::function<bool()>& busy = {});
    // Handles what is due now (after an input event), without moving the clock.
    void RunDue() { RunUntil(now_); }

    // True while messages, tasks, sequences or agenda work are pending.
    bool HasPendingWork() const;
    std::size_t ActiveTimers() const { return timers_.size(); }

    // Called before each handled message: (window, wparam, lparam).
    std::function<void(WindowHandle, std::uint32_t, std::uint32_t)> on_message;
    // For tests: runs the work of RunOffThread in its place and gives its
    // answer (to stop the work and end the program in the middle of it).
    std::function<bool(const std::function<void(const std::atomic<bool>& stop)>& work)> off_thread;
    // Escape pressed while the next work runs: it starts with `stop` raised,
    // so a search stops at its first look at it (or ends before, if shorter).
    bool stop_next_work = false;

private:
    struct Posted {
        WindowHandle window;
        std::uint32_t wparam;
        std::uint32_t lparam;
        std::function<void()> task;
    };
    struct Timer {
        std::uint32_t interval;
        double due;
        std::function<void()> tick;
    };

    void RunUntil(double end);
    bool RunDueAgenda(double limit);
    bool HandleOnePosted();
    bool TickDueTimer(double limit);
    double NextEventTime() const;

    double now_ = 0;
    std::uint64_t order_ = 0;
    std::multimap<std::pair<double, std::uint64_t>, std::function<void()>> agenda_;
    std::deque<Posted> posted_;
    std::unordered_map<WindowHandle, MessageTarget*> targets_;
    std::unordered_map<WindowHandle, std::string> names_;
    std::unordered_map<WindowHandle, std::span<const IdName>> id_names_;
    WindowHandle next_window_ = 1;
    std::map<TimerId, Timer> timers_;
    TimerId next_timer_ = 1;
    int pause_depth_ = 0;
};

} // namespace platform
