/*
 * Brings messages, tasks and timer ticks to the user-interface thread through Qt's event queue,
 * and runs timed work on threads of its own. Posts from any thread go through a shared Core, whose
 * lock guards the pointer to the Dispatcher; the Dispatcher then runs a task or looks up the
 * window's target. Close takes that pointer away, after which posts are dropped. The scheduler
 * must be created on the user-interface thread, since the Dispatcher receives its events on the
 * thread that made it.
 */
#include "platform/realtime_scheduler.h"

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

#include "platform/desktop.h"
#include "platform/rendering_thread.h"

namespace platform {

namespace {

const QEvent::Type PostedType = static_cast<QEvent::Type>(QEvent::registerEventType());

// Carries either a task or a message: when task is set, the window and both parameters are
// ignored.
struct PostedEvent : QEvent {
    PostedEvent(WindowHandle w, std::uint32_t wp, std::uint32_t lp, std::function<void()> t)
        : QEvent(PostedType), window(w), wparam(wp), lparam(lp), task(std::move(t))
    { }
    WindowHandle window;
    std::uint32_t wparam;
    std::uint32_t lparam;
    std::function<void()> task;
};

using Clock = std::chrono::steady_clock;

} // namespace

// Receives every posted event on the user-interface thread. One receiver for
// all windows keeps Qt's queue in posting order across them.
class Dispatcher : public QObject {
public:
    // Not covered by Core's lock, so it may be touched only on the dispatcher's thread.
    std::unordered_map<WindowHandle, MessageTarget*> targets;

protected:
    void customEvent(QEvent* event) override
    {
        if (event->type() != PostedType) {
            return;
        }
        auto* posted = static_cast<PostedEvent*>(event);
        if (posted->task) {
            Dispatch(posted->task);
            return;
        }
        // The target is looked up on delivery, not when posting, so a message still queued for an
        // unregistered window is dropped.
        const auto target = targets.find(posted->window);
        if (target != targets.end()) {
            MessageTarget* receiver = target->second;
            Dispatch([&] { receiver->HandleMessage(posted->wparam, posted->lparam); });
        }
    }
};

// Shared, so that a sequence's callback can reach it through a weak pointer without keeping the
// scheduler's state alive.
struct RealtimeScheduler::Core {
    std::mutex lock;
    Dispatcher* dispatcher = nullptr; // null once closed
    std::atomic<WindowHandle> next_window{1};
    Clock::time_point start = Clock::now();

    void Post(WindowHandle window, std::uint32_t wparam, std::uint32_t lparam, std::function<void()> task)
    {
        // Held until the event is queued: otherwise Close could delete the dispatcher between the
        // check and the post.
        std::lock_guard guard(lock);
        if (dispatcher) {
            QCoreApplication::postEvent(dispatcher, new PostedEvent(window, wparam, lparam, std::move(task)));
        }
    }
};

RealtimeScheduler::RealtimeScheduler() : core_(std::make_shared<Core>())
{
    core_->dispatcher = new Dispatcher;
}

RealtimeScheduler::~RealtimeScheduler()
{
    Close();
}

void RealtimeScheduler::Close()
{
    // The pointer is swapped out under the lock but deleted outside it, so destroying queued tasks
    // can't block on that lock. A second Close finds null and no timers, and does nothing.
    Dispatcher* dispatcher = nullptr;
    {
        std::lock_guard guard(core_->lock);
        std::swap(dispatcher, core_->dispatcher);
    }
    delete dispatcher; // also drops its pending events
    for (auto& [id, timer] : timers_) {
        delete timer;
    }
    timers_.clear();
}

WindowHandle RealtimeScheduler::Register(MessageTarget* target)
{
    // Handles start at 1 and aren't reused, so a late message can't reach a newer window.
    const WindowHandle handle = core_->next_window++;
    if (core_->dispatcher) {
        core_->dispatcher->targets[handle] = target;
    }
    return handle;
}

void RealtimeScheduler::Unregister(WindowHandle window)
{
    if (core_->dispatcher) {
        core_->dispatcher->targets.erase(window);
    }
}

void RealtimeScheduler::Post(WindowHandle window, std::uint32_t wparam, std::uint32_t lparam)
{
    core_->Post(window, wparam, lparam, {});
}

void RealtimeScheduler::PostTask(std::function<void()> task)
{
    core_->Post(NoWindow, 0, 0, std::move(task));
}

void RealtimeScheduler::StartSequence(WindowHandle window, std::uint8_t id, std::uint8_t count, std::uint32_t data,
                                      std::uint32_t interval_ms)
{
    std::weak_ptr<Core> core = core_;
    auto post = [core](WindowHandle w, std::uint32_t wp, std::uint32_t lp) {
        if (auto alive = core.lock()) {
            alive->Post(w, wp, lp, {});
        }
    };
    TRenderingThread::Start(post, window, id, interval_ms, count, data);
}

void RealtimeScheduler::AtTime(double due_ms, std::function<void()> work)
{
    // due_ms counts from the scheduler's start, as Now() does: 1.5 becomes 1500 microseconds. A
    // time already past runs at once.
    const auto due = core_->start + std::chrono::microseconds(static_cast<std::int64_t>(due_ms * 1000.0));
    std::thread([due, work = std::move(work)] {
        std::this_thread::sleep_until(due);
        // Runs on the detached thread, not through Dispatch, and nothing can cancel it; what it
        // captures must live until then.
        work();
    }).detach();
}

void RealtimeScheduler::Pause(std::uint32_t ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

TimerId RealtimeScheduler::StartTimer(std::uint32_t interval_ms, std::function<void()> tick)
{
    const TimerId id = next_timer_++;
    auto* timer = new QTimer;
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(static_cast<int>(interval_ms));
    QObject::connect(timer, &QTimer::timeout, [tick = std::move(tick)] { Dispatch(tick); });
    timer->start();
    timers_[id] = timer;
    return id;
}

void RealtimeScheduler::StopTimer(TimerId timer)
{
    const auto found = timers_.find(timer);
    if (found == timers_.end()) {
        return;
    }
    found->second->stop();
    found->second->deleteLater(); // may be inside its own tick
    timers_.erase(found);
}

double RealtimeScheduler::Now() const
{
    // Milliseconds with fractions, on a steady clock that changes of the system time don't move.
    return std::chrono::duration<double, std::milli>(Clock::now() - core_->start).count();
}

} // namespace platform
