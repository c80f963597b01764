// SPDX-License-Identifier: GPL-3.0-or-later
// The thread behind a stepping sequence on the desktop: posts begin, the
// steps with a pause after each, then the end (SteppingSequence), and
// frees itself.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/scheduler.h"
#include "platform/stepping_sequence.h"

namespace platform {

class TRenderingThread {
public:
    using PostFn = SteppingSequence::PostFn;

    // Starts at once, detached; nothing keeps, waits for or stops it.
    static void Start(PostFn post, WindowHandle wnd, std::uint8_t id, std::uint32_t interval, std::uint16_t count,
                      std::uint32_t data);

private:
    TRenderingThread(PostFn post, WindowHandle wnd, std::uint8_t id, std::uint32_t interval, std::uint16_t count,
                     std::uint32_t data);
    void Execute();

    PostFn post_;
    SteppingSequence sequence_;
};

} // namespace platform
