// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/stage/simulated_scheduler.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <utility>

#include "platform/desktop.h"
#include "platform/stepping_sequence.h"

namespace platform {

namespace {

// A stepping sequence as its thread would run it: what is due posted from
// the agenda, the next posts an interval later.
void Continue(SimulatedScheduler& scheduler, std::shared_ptr<SteppingSequence> seq)
{
    const auto post = [&scheduler](WindowHandle window, std::uint32_t wparam, std::uint32_t lparam) {
        scheduler.Post(window, wparam, lparam);
    };
    // As long as PostNext reports more to come, the sequence goes back on the agenda. The entry's
    // captured pointer keeps it alive between steps, and on false no new entry is made and it is
    // freed.
    if (seq->PostNext(post)) {
        scheduler.AtTime(scheduler.Now() + seq->Interval(), [&scheduler, seq] { Continue(scheduler, seq); });
    }
}

} // namespace

SimulatedScheduler::SimulatedScheduler() = default;
SimulatedScheduler::~SimulatedScheduler() = default;

WindowHandle SimulatedScheduler::Register(MessageTarget* target)
{
    // Handles count up from 1, so none equals NoWindow, and a handle given up is not handed out
    // again: a late post cannot reach a newer window.
    const WindowHandle handle = next_window_++;
    targets_[handle] = target;
    return handle;
}

void SimulatedScheduler::Unregister(WindowHandle window)
{
    // Messages already queued stay in posted_. HandleOnePosted drops them when it finds no target
    // for their handle.
    targets_.erase(window);
    names_.erase(window); // a drop window per digit: a long run must not keep them all
    id_names_.erase(window);
}

const char* SimulatedScheduler::IdNameOf(WindowHandle window, std::uint8_t id) const
{
    const auto found = id_names_.find(window);
    return found != id_names_.end() ? NameOfId(found->second, id) : nullptr;
}

std::string SimulatedScheduler::WindowName(WindowHandle window) const
{
    const auto found = names_.find(window);
    return found != names_.end() ? found->second : "#" + std::to_string(window);
}

void SimulatedScheduler::Post(WindowHandle window, std::uint32_t wparam, std::uint32_t lparam)
{
    posted_.push_back({window, wparam, lparam, {}});
}

void SimulatedScheduler::PostTask(std::function<void()> task)
{
    // HandleOnePosted tells a task from a message by whether the function is set. An empty one
    // counts as a message to NoWindow and is dropped.
    posted_.push_back({NoWindow, 0, 0, std::move(task)});
}

void SimulatedScheduler::StartSequence(WindowHandle window, std::uint8_t id, std::uint8_t count, std::uint32_t data,
                                       std::uint32_t interval_ms)
{
    auto seq = std::make_shared<SteppingSequence>(window, id, count, data, interval_ms);
    // Even the first post goes through the agenda, so what the caller posts before it returns to
    // the loop is queued ahead of it, unless the caller pauses in between.
    AtTime(now_, [this, seq] { Continue(*this, seq); });
}

void SimulatedScheduler::AtTime(double due_ms, std::function<void()> work)
{
    // A time already past is raised to now, so due 80 at clock 100 is filed under 100. The running
    // number keeps entries of equal time in the order they were asked for.
    agenda_.emplace(std::make_pair(std::max(due_ms, now_), order_++), std::move(work));
}

void SimulatedScheduler::Pause(std::uint32_t ms)
{
    const double end = now_ + ms;
    ++pause_depth_;
    // The first entry is looked up afresh on each turn, because the work may add more. A sequence
    // begun at 100 with interval 20 runs at 100, 120 and 140 during a Pause of 50, and its entry
    // for 160 stays.
    while (!agenda_.empty() && agenda_.begin()->first.first <= end) {
        auto item = agenda_.extract(agenda_.begin());
        now_ = std::max(now_, item.key().first);
        item.mapped()();
    }
    now_ = end;
    --pause_depth_;
}

TimerId SimulatedScheduler::StartTimer(std::uint32_t interval_ms, std::function<void()> tick, bool)
{
    const TimerId id = next_timer_++;
    // An interval of 0 becomes 1, as the catch-up loop in TickDueTimer would never end with it.
    timers_[id] =
        Timer{std::max<std::uint32_t>(interval_ms, 1), now_ + std::max<std::uint32_t>(interval_ms, 1), std::move(tick)};
    return id;
}

void SimulatedScheduler::StopTimer(TimerId timer)
{
    timers_.erase(timer);
}

bool SimulatedScheduler::RunOffThread(const std::function<void(const std::atomic<bool>& stop)>& work)
{
    if (off_thread) {
        return off_thread(work);
    }
    // Reading the flag also clears it, so one request stops one piece of work.
    const std::atomic<bool> stop{std::exchange(stop_next_work, false)};
    work(stop);
    return true;
}

void SimulatedScheduler::RunInBackground(std::function<void()> work, std::function<void()> done)
{
    work();
    PostTask(std::move(done));
}

bool SimulatedScheduler::RunDueAgenda(double limit)
{
    if (agenda_.empty() || agenda_.begin()->first.first > limit) {
        return false;
    }
    auto item = agenda_.extract(agenda_.begin());
    now_ = std::max(now_, item.key().first);
    item.mapped()();
    return true;
}

bool SimulatedScheduler::HandleOnePosted()
{
    if (posted_.empty()) {
        return false;
    }
    Posted message = std::move(posted_.front());
    posted_.pop_front();
    if (message.task) {
        Dispatch(message.task);
        return true;
    }
    const auto target = targets_.find(message.window);
    if (target == targets_.end()) {
        // True although nothing was handled, so that RunUntil goes on to the next post before any
        // timer ticks.
        return true; // the window has gone: dropped
    }
    if (on_message) {
        on_message(message.window, message.wparam, message.lparam);
    }
    // Copied out of the map because the handler may unregister its own window, which erases the
    // entry.
    MessageTarget* receiver = target->second;
    Dispatch([&] { receiver->HandleMessage(message.wparam, message.lparam); });
    return true;
}

bool SimulatedScheduler::TickDueTimer(double limit)
{
    auto due = timers_.end();
    for (auto it = timers_.begin(); it != timers_.end(); ++it) {
        // The strict comparison leaves a tie to the lower timer id.
        if (it->second.due <= limit && (due == timers_.end() || it->second.due < due->second.due)) {
            due = it;
        }
    }
    if (due == timers_.end()) {
        return false;
    }
    Timer& timer = due->second;
    // With interval 10, due 20 and clock 45, due becomes 50 and one tick is made for the three
    // missed.
    while (timer.due <= now_) {
        timer.due += timer.interval; // a late tick is not repeated
    }
    const std::function<void()> tick = timer.tick; // the tick may stop its own timer
    Dispatch(tick);
    return true;
}

double SimulatedScheduler::NextEventTime() const
{
    double next = std::numeric_limits<double>::infinity();
    if (!agenda_.empty()) {
        next = agenda_.begin()->first.first;
    }
    for (const auto& [id, timer] : timers_) {
        next = std::min(next, timer.due);
    }
    return next;
}

void SimulatedScheduler::RunUntil(double end)
{
    for (;;) {
        // Starting over after a single item keeps the order of the rules: agenda work that a
        // handler made due runs before the next post.
        if (RunDueAgenda(now_) || HandleOnePosted() || TickDueTimer(now_)) {
            continue;
        }
        const double next = NextEventTime();
        if (next > end) {
            break;
        }
        now_ = std::max(now_, next);
    }
    now_ = std::max(now_, end);
}

void SimulatedScheduler::RunFor(double ms)
{
    RunUntil(now_ + ms);
}

bool SimulatedScheduler::HasPendingWork() const
{
    return !agenda_.empty() || !posted_.empty();
}

bool SimulatedScheduler::RunUntilQuiet(double limit_ms, const std::function<bool()>& busy)
{
    const double end = now_ + limit_ms;
    for (;;) {
        RunUntil(now_);
        // A running timer counts as not quiet, so one that is never stopped takes the run to its
        // limit.
        if (!HasPendingWork() && timers_.empty() && !(busy && busy())) {
            return true;
        }
        const double next = NextEventTime();
        // Infinity means that `busy` still holds but no event is left that could change it.
        if (next > end || next == std::numeric_limits<double>::infinity()) {
            RunUntil(end);
            return false;
        }
        RunUntil(next);
    }
}

} // namespace platform
