// The one seam through which the program waits, measures time and posts
// across threads. The desktop implements it with Qt's event loop and real
// threads; the stage with a simulated clock and one ordered agenda, so that
// the same input gives the same run, every time.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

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

// The phases a sequence posts, in the wParam's second byte.
enum SequencePhase : std::uint8_t { PhaseBegin = 1, PhaseStep = 2, PhaseEnd = 3 };

// wParam of a render message: Id, phase (low 7 bits), Step and Count, OR-ed
// in 32 bits, so Step 256 (the end of a 255-step sequence) spills into the
// Count byte, which already has that bit.
constexpr std::uint32_t PackRenderParam(std::uint8_t id, std::uint8_t phase, std::uint16_t step, std::uint16_t count)
{
    return std::uint32_t{id} | (std::uint32_t{phase & 0x7Fu} << 8) | (std::uint32_t{step} << 16) |
           (std::uint32_t{count} << 24);
}

class Scheduler {
public:
    virtual ~Scheduler() = default;

    // Windows register to receive posts; after Unregister every post to the
    // handle, already queued or still to come, is dropped.
    virtual WindowHandle Register(MessageTarget* target) = 0;
    virtual void Unregister(WindowHandle window) = 0;
    // A name for traces; does nothing on the desktop.
    virtual void NameWindow(WindowHandle /*window*/, const std::string& /*name*/) {}

    // Queues a message for the window. Any thread. Messages of every sender
    // are handled one at a time, in posting order, on the user-interface thread.
    virtual void Post(WindowHandle window, std::uint32_t wparam, std::uint32_t lparam) = 0;

    // Queues a call on the user-interface thread, in the same order as the
    // posts (the sound engine's utility window). Any thread.
    virtual void PostTask(std::function<void()> task) = 0;

    // A stepping sequence: posts begin, then `count` steps `interval_ms`
    // apart, then the end, each with the packed wParam of the phase. Runs
    // on its own (a thread on the desktop) and is never stopped.
    virtual void StartSequence(WindowHandle window, std::uint8_t id, std::uint8_t count, std::uint32_t data,
                               std::uint32_t interval_ms) = 0;

    // Calls `work` off the user-interface thread once `due_ms` (on Now's
    // scale) has come, even while that thread is paused. Work may only post.
    virtual void AtTime(double due_ms, std::function<void()> work) = 0;

    // Blocks the user-interface thread: nothing is handled meanwhile, but
    // sequences and sounds keep posting.
    virtual void Pause(std::uint32_t ms) = 0;

    // A message timer of the user-interface thread: ticks only while that
    // thread is free, and a late tick is not repeated.
    virtual TimerId StartTimer(std::uint32_t interval_ms, std::function<void()> tick) = 0;
    virtual void StopTimer(TimerId timer) = 0;

    // Milliseconds on a monotonic clock (simulated time in the stage).
    virtual double Now() const = 0;
};

// The scheduler of this process: the desktop's or the stage's.
Scheduler& TheScheduler();
void InstallScheduler(Scheduler* scheduler);

} // namespace platform
