// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop/realtime_scheduler.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEvent>
#include <QEventLoop>
#include <QGuiApplication>
#include <QObject>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

#include "platform/desktop.h"
#include "platform/desktop/rendering_thread.h"
#include "platform/race_annotations.h"

namespace platform {

namespace {

const QEvent::Type PostedType = static_cast<QEvent::Type>(QEvent::registerEventType());
// Posted when a wait ends: what was held back until then is handled when it
// arrives, after everything posted before it and before anything after it.
const QEvent::Type ReleaseType = static_cast<QEvent::Type>(QEvent::registerEventType());

// A posted message, a task (window NoWindow) or a handler of input.
struct Message {
    WindowHandle window = NoWindow;
    std::uint32_t wparam = 0;
    std::uint32_t lparam = 0;
    std::function<void()> task;
};

// Made on the posting thread, read and freed on the user-interface thread
// (or freed unread when the dispatcher goes): handed over through Qt's queue.
struct PostedEvent : QEvent {
    explicit PostedEvent(Message m) : QEvent(PostedType), message(std::move(m)) { }
    ~PostedEvent() override { HandOffAcquire(this); }
    Message message;
};

using Clock = std::chrono::steady_clock;

} // namespace

// Receives every posted event on the user-interface thread. One receiver for
// all windows keeps Qt's queue in posting order across them. While a wait is
// under way, what arrives is kept in `held` instead, and handled in order
// when the wait's release arrives; what arrives while older held messages
// are still being handled (a dialog opened by one of them) joins the end.
class Dispatcher : public QObject {
public:
    std::unordered_map<WindowHandle, MessageTarget*> targets;
    int waits = 0; // under way or not yet released
    std::function<void()> released;

    bool Holding() const { return waits > 0; }

    void Arrive(Message message)
    {
        held.push_back(std::move(message));
        Drain();
    }

protected:
    void customEvent(QEvent* event) override
    {
        HandOffAcquire(event); // posted on another thread, maybe
        if (event->type() == ReleaseType) {
            --waits;
            Drain();
            if (!Holding() && held.empty() && released) {
                released();
            }
        } else if (event->type() == PostedType) {
            Arrive(std::move(static_cast<PostedEvent*>(event)->message));
        }
    }

private:
    // Stops at once when a handled message starts another wait.
    void Drain()
    {
        while (!Holding() && !held.empty()) {
            const Message message = std::move(held.front());
            held.pop_front();
            Deliver(message);
        }
    }

    void Deliver(const Message& message)
    {
        if (message.task) {
            Dispatch(message.task);
            return;
        }
        const auto target = targets.find(message.window);
        if (target != targets.end()) {
            MessageTarget* receiver = target->second;
            Dispatch([&] { receiver->HandleMessage(message.wparam, message.lparam); });
        }
    }

    std::deque<Message> held;
};

struct RealtimeScheduler::Core {
    std::mutex lock;
    Dispatcher* dispatcher = nullptr; // null once closed
    std::atomic<WindowHandle> next_window{1};
    Clock::time_point start = Clock::now();

    void Post(WindowHandle window, std::uint32_t wparam, std::uint32_t lparam, std::function<void()> task)
    {
        std::lock_guard guard(lock);
        if (dispatcher) {
            auto* event = new PostedEvent({window, wparam, lparam, std::move(task)});
            HandOffRelease(event);
            QCoreApplication::postEvent(dispatcher, event);
        }
    }
};

RealtimeScheduler::RealtimeScheduler() : core_(std::make_shared<Core>())
{
    core_->dispatcher = new Dispatcher;
    core_->dispatcher->released = [this] { TickOwedTimers(); };
}

RealtimeScheduler::~RealtimeScheduler()
{
    Close();
}

void RealtimeScheduler::Close()
{
    Dispatcher* dispatcher = nullptr;
    {
        std::lock_guard guard(core_->lock);
        std::swap(dispatcher, core_->dispatcher);
    }
    delete dispatcher; // also drops its pending events
    for (auto& [id, timer] : timers_) {
        delete timer.timer;
    }
    timers_.clear();
    owed_ticks_.clear();
}

WindowHandle RealtimeScheduler::Register(MessageTarget* target)
{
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
    const auto due = core_->start + std::chrono::microseconds(static_cast<std::int64_t>(due_ms * 1000.0));
    TRenderingThread::At(due, std::move(work));
}

void RealtimeScheduler::Pause(std::uint32_t ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

TimerId RealtimeScheduler::StartTimer(std::uint32_t interval_ms, std::function<void()> tick, bool during_waits)
{
    const TimerId id = next_timer_++;
    auto* timer = new QTimer;
    timer->setTimerType(Qt::PreciseTimer);
    timer->setInterval(static_cast<int>(interval_ms));
    QObject::connect(timer, &QTimer::timeout, [this, id, tick, during_waits] {
        if (!during_waits && core_->dispatcher && core_->dispatcher->Holding()) {
            owed_ticks_.insert(id); // once, however many fell due
        } else {
            Dispatch(tick);
        }
    });
    timer->start();
    timers_[id] = {timer, std::move(tick)};
    return id;
}

void RealtimeScheduler::StopTimer(TimerId timer)
{
    const auto found = timers_.find(timer);
    if (found == timers_.end()) {
        return;
    }
    found->second.timer->stop();
    found->second.timer->deleteLater(); // may be inside its own tick
    timers_.erase(found);
    owed_ticks_.erase(timer);
}

void RealtimeScheduler::TickOwedTimers()
{
    while (!owed_ticks_.empty() && !core_->dispatcher->Holding()) {
        const auto due = timers_.find(owed_ticks_.extract(owed_ticks_.begin()).value());
        if (due != timers_.end()) {
            const std::function<void()> tick = due->second.tick; // the tick may stop its own timer
            Dispatch(tick);
        }
    }
}

bool RealtimeScheduler::RunOffThread(const std::function<void(const std::atomic<bool>& stop)>& work)
{
    Dispatcher* dispatcher = core_->dispatcher;
    std::atomic<bool> stop{false};
    if (!dispatcher) {
        work(stop); // closed: nothing is left to hold back
        return true;
    }
    constexpr int Finished = 1;
    QEventLoop loop;
    std::exception_ptr failure;
    // On the user-interface thread, unless the program is ending already:
    // its exit must win, whichever comes first in the same turn of the loop.
    const auto finish = [&loop] {
        if (loop.isRunning()) loop.exit(Finished);
    };
    // Counted only once the thread is there: a thread that cannot be made
    // leaves nothing held back, and its error goes to the caller.
    std::thread worker([&] {
        try {
            work(stop);
        } catch (...) {
            failure = std::current_exception();
        }
        QMetaObject::invokeMethod(&loop, HandOff(finish), Qt::QueuedConnection);
    });
    ++dispatcher->waits;
    work_stop_ = &stop;
    QTimer busy;
    busy.setSingleShot(true);
    busy.setTimerType(Qt::PreciseTimer);
    bool busy_shown = false;
    QObject::connect(&busy, &QTimer::timeout, [&busy_shown] {
        if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
            QGuiApplication::setOverrideCursor(Qt::BusyCursor);
            busy_shown = true;
        }
    });
    busy.start(BusyCursorDelayMs);
    // Returns early when the program ends (QCoreApplication::exit ends every
    // loop, this one too), or at once when it has ended already.
    const bool finished = loop.exec() == Finished;
    work_stop_ = nullptr;
    busy.stop();
    if (busy_shown) {
        QGuiApplication::restoreOverrideCursor();
    }
    if (!finished) {
        stop = true;
    }
    worker.join();
    if (!finished) {
        return false; // what is held stays held: nothing more is handled
    }
    QCoreApplication::postEvent(dispatcher, new QEvent(ReleaseType));
    if (failure) {
        std::rethrow_exception(failure);
    }
    return true;
}

void RealtimeScheduler::RunInBackground(std::function<void()> work, std::function<void()> done)
{
    std::weak_ptr<Core> core = core_;
    std::thread([core, work = std::move(work), done = std::move(done)]() mutable {
        std::function<void()> then = std::move(done);
        try {
            work();
        } catch (...) {
            // The error report, on the user-interface thread, in place of `done`.
            then = [error = std::current_exception()] { std::rethrow_exception(error); };
        }
        // Dropped when the program has ended meanwhile.
        if (auto alive = core.lock()) alive->Post(NoWindow, 0, 0, std::move(then));
    }).detach();
}

void RealtimeScheduler::StopOffThreadWork()
{
    if (work_stop_) work_stop_->store(true);
}

void RealtimeScheduler::HandleInput(const std::function<void()>& handler)
{
    if (core_->dispatcher) {
        core_->dispatcher->Arrive({NoWindow, 0, 0, handler});
    } else {
        Dispatch(handler);
    }
}

double RealtimeScheduler::Now() const
{
    return std::chrono::duration<double, std::milli>(Clock::now() - core_->start).count();
}

} // namespace platform
