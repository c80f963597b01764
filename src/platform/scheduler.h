// SPDX-License-Identifier: GPL-3.0-or-later
// The one seam through which the program waits, measures time and posts
// across threads. The desktop implements it with Qt's event loop and real
// threads; the stage with a simulated clock and one ordered agenda, so that
// the same input gives the same run, every time.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "platform/render_protocol.h"

namespace platform {

// A window as seen by senders: an id the scheduler can check, never a
// pointer, so a post to a window that has gone is dropped safely.
using WindowHandle = std::uint32_t;
inline constexpr WindowHandle NoWindow = 0;

// What a window does with a posted message (wParam, lParam of the render
// message). Runs on the user-interface thread, one message at a time.
class MessageTarget {
public:
    virtual ~MessageTarget() = default;
    virtual void HandleMessage(std::uint32_t wparam, std::uint32_t lparam) = 0;
};

using TimerId = std::uint32_t;

class Scheduler {
public:
    virtual ~Scheduler() = default;

    // Windows register to receive posts; after Unregister every post to the
    // handle, already queued or still to come, is dropped.
    virtual WindowHandle Register(MessageTarget* target) = 0;
    virtual void Unregister(WindowHandle window) = 0;
    // A name for traces; does nothing on the desktop.
    virtual void NameWindow(WindowHandle /*window*/, const std::string& /*name*/) { }
    // The names of the window's Ids, for traces (the table outlives the
    // window); does nothing on the desktop.
    virtual void NameIds(WindowHandle /*window*/, std::span<const IdName> /*names*/) { }

    // Queues a message for the window. Any thread. Messages of every sender
    // are handled one at a time, in posting order, on the user-interface thread.
    virtual void Post(WindowHandle window, std::uint32_t wparam, std::uint32_t lparam) = 0;

    // Queues a call on the user-interface thread, in the same order as the
    // posts (the sound engine's utility window). Any thread.
    virtual void PostTask(std::function<void()> task) = 0;

    // A stepping sequence: posts begin, then `count` steps `interval_ms`
    // apart, then the end, each with the packed wParam of the phase. Runs
    // on its own (on the desktop's one stepping thread) and is never stopped.
    virtual void StartSequence(WindowHandle window, std::uint8_t id, std::uint8_t count, std::uint32_t data,
                               std::uint32_t interval_ms) = 0;

    // Calls `work` off the user-interface thread once `due_ms` (on Now's
    // scale) has come, even while that thread is paused. Work may only post.
    virtual void AtTime(double due_ms, std::function<void()> work) = 0;

    // Blocks the user-interface thread: nothing is handled meanwhile, but
    // sequences and sounds keep posting.
    virtual void Pause(std::uint32_t ms) = 0;

    // A message timer of the user-interface thread: ticks only while that
    // thread is free, and a late tick is not repeated. A timer `during_waits`
    // ticks on while the program waits on work (RunOffThread): it must touch
    // only what is its own (the console's typing of its queue).
    virtual TimerId StartTimer(std::uint32_t interval_ms, std::function<void()> tick, bool during_waits = false) = 0;
    virtual void StopTimer(TimerId timer) = 0;

    // Milliseconds on a monotonic clock (simulated time in the stage).
    virtual double Now() const = 0;

    // Runs `work` off the user-interface thread and waits for it there, as
    // a blocking call would: nothing of the program's is handled meanwhile
    // (posts, tasks, timer ticks and the windows' input wait and come
    // afterwards, in their order), but the desktop keeps serving the window
    // system: repaints, the window manager's ping and the ways out of the
    // program (see WayOut). The stage runs the work inline, taking no time.
    // True when the work ran to its end; false when the program was ended
    // meanwhile: `stop` was raised and the work has returned, and the caller
    // must do nothing more. Work must look at `stop` often (within a
    // millisecond) and touch nothing the user-interface thread uses.
    // If `work` cannot start (no thread can be made) or throws, the error
    // comes out of the call and nothing stays held back.
    virtual bool RunOffThread(const std::function<void(const std::atomic<bool>& stop)>& work) = 0;

    // Runs `work` on a thread of its own while the program goes on, then
    // `done` on the user-interface thread, in order with the posts (the
    // making of a puzzle). Work may touch only what it owns; what it makes
    // goes to `done` through what both capture. The stage runs the work at
    // once and queues `done`. A thread that cannot be made throws here.
    virtual void RunInBackground(std::function<void()> work, std::function<void()> done) = 0;

    // Raises the `stop` of the work RunOffThread waits on (the person asked
    // for it, with Escape); the work then returns and RunOffThread is true.
    // Nothing when no work runs. The desktop calls it at once from its
    // input, which waits meanwhile.
    virtual void StopOffThreadWork() { }

    // Runs a handler of the window system's input (a click, a key, a move of
    // a window, a change of activation) on the user-interface thread: at
    // once, or, while that thread waits on work, afterwards, in order with
    // the posts. An error it throws becomes the error report.
    virtual void HandleInput(const std::function<void()>& handler);
};

// The scheduler of this process: the desktop's or the stage's, installed
// with the other services.
Scheduler& TheScheduler();

} // namespace platform
