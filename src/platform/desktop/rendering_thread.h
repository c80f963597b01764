// SPDX-License-Identifier: GPL-3.0-or-later
// The thread behind a stepping sequence on the desktop: posts begin, the
// steps with a pause after each, then the end, and frees itself.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/scheduler.h"

namespace platform {

class TRenderingThread {
public:
    using PostFn = std::function<void(WindowHandle, std::uint32_t, std::uint32_t)>;

    // Starts at once, detached; nothing keeps, waits for or stops it.
    static void Start(PostFn post, WindowHandle wnd, std::uint8_t id, std::uint32_t interval, std::uint16_t count,
                      std::uint32_t data);

private:
    TRenderingThread(PostFn post, WindowHandle wnd, std::uint8_t id, std::uint32_t interval, std::uint16_t count,
                     std::uint32_t data);
    void Execute();

    PostFn post_;
    WindowHandle Wnd;
    std::uint8_t Id;
    std::uint32_t Interval;
    std::uint16_t Count;
    std::uint16_t Step = 1;
    std::uint32_t Data;
};

} // namespace platform
