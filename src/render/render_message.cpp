// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/render_message.h"

// Forwards bare requests and timed sequences to the platform scheduler, so that callers need only
// a window handle and an Id byte.
void PostRenderMessage(platform::WindowHandle window, std::uint8_t id, std::uint32_t data)
{
    platform::TheScheduler().Post(window, id, data);
}

void StartRenderingThread(platform::WindowHandle window, std::uint8_t id, std::uint8_t count, std::uint32_t data,
                          std::uint32_t interval)
{
    platform::TheScheduler().StartSequence(window, id, count, data, interval);
}
