// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop/rendering_thread.h"

#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

namespace platform {

namespace {

using Clock = TRenderingThread::Clock;

// The agenda and its thread. Made once and never freed: sequences may still
// be under way when the process ends, and whatever they capture holds only
// weak references to what goes before.
class Agenda {
public:
    void Add(Clock::time_point due, std::function<void()> work)
    {
        std::unique_lock guard(lock_);
        if (!started_) {
            // Throws, leaving nothing added, when no thread can be made.
            std::thread([this] { Run(); }).detach();
            started_ = true;
        }
        const bool first = items_.empty() || due < items_.begin()->first.first;
        items_.emplace(std::pair(due, order_++), std::move(work));
        guard.unlock();
        // Woken only when it must sleep less than it does.
        if (first) wake_.notify_one();
    }

private:
    [[noreturn]] void Run()
    {
        std::unique_lock guard(lock_);
        for (;;) {
            if (items_.empty()) {
                wake_.wait(guard);
                continue;
            }
            const auto next = items_.begin();
            if (next->first.first > Clock::now()) {
                wake_.wait_until(guard, next->first.first);
                continue;
            }
            std::function<void()> work = std::move(next->second);
            items_.erase(next);
            guard.unlock();
            work(); // may add more
            work = nullptr;
            guard.lock();
        }
    }

    std::mutex lock_;
    std::condition_variable wake_;
    // By due time, then in the order given.
    std::multimap<std::pair<Clock::time_point, std::uint64_t>, std::function<void()>> items_;
    std::uint64_t order_ = 0;
    bool started_ = false;
};

Agenda& TheAgenda()
{
    static Agenda* const agenda = new Agenda;
    return *agenda;
}

// Posts what is due of the sequence, then comes back an interval later,
// until the end is posted.
void Continue(std::shared_ptr<std::pair<TRenderingThread::PostFn, SteppingSequence>> run)
{
    auto& [post, sequence] = *run;
    if (sequence.PostNext(post)) {
        const auto due = Clock::now() + std::chrono::milliseconds(sequence.Interval());
        TheAgenda().Add(due, [run = std::move(run)]() mutable { Continue(std::move(run)); });
    }
}

} // namespace

void TRenderingThread::Start(PostFn post, WindowHandle wnd, std::uint8_t id, std::uint32_t interval,
                             std::uint16_t count, std::uint32_t data)
{
    auto run = std::make_shared<std::pair<PostFn, SteppingSequence>>(std::move(post),
                                                                     SteppingSequence(wnd, id, count, data, interval));
    TheAgenda().Add(Clock::now(), [run = std::move(run)]() mutable { Continue(std::move(run)); });
}

void TRenderingThread::At(Clock::time_point due, std::function<void()> work)
{
    TheAgenda().Add(due, std::move(work));
}

} // namespace platform
