// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop's one stepping thread: every stepping sequence of the process
// (SteppingSequence: begin, the steps with a pause of the interval after
// each, then the end) and every timed work (AtTime) runs there, on one
// agenda ordered by due time, the way the stage runs them on its own. The
// thread starts with the first item and sleeps until the next one is due;
// nothing it runs may block, it may only post.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

#include "platform/scheduler.h"
#include "platform/stepping_sequence.h"

namespace platform {

class TRenderingThread {
public:
    using PostFn = SteppingSequence::PostFn;
    using Clock = std::chrono::steady_clock;

    // Posts the sequence's begin and first step as soon as the thread gets
    // to it, then each further post an interval after the one before.
    // Nothing keeps, waits for or stops it. Throws std::system_error when
    // the thread is not there yet and cannot be made.
    static void Start(PostFn post, WindowHandle wnd, std::uint8_t id, std::uint32_t interval, std::uint16_t count,
                      std::uint32_t data);

    // Runs `work` on the thread once `due` has come (at once when it has
    // already): after what was due before, and after what was given before
    // for the same time. Throws as Start does.
    static void At(Clock::time_point due, std::function<void()> work);
};

} // namespace platform
