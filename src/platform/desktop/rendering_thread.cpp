// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop/rendering_thread.h"

#include <chrono>
#include <memory>
#include <thread>

namespace platform {

TRenderingThread::TRenderingThread(PostFn post, WindowHandle wnd, std::uint8_t id, std::uint32_t interval,
                                   std::uint16_t count, std::uint32_t data)
    : post_(std::move(post)), sequence_(wnd, id, count, data, interval)
{ }

void TRenderingThread::Start(PostFn post, WindowHandle wnd, std::uint8_t id, std::uint32_t interval,
                             std::uint16_t count, std::uint32_t data)
{
    // Every field is set before the thread runs; the thread owns itself.
    auto self =
        std::unique_ptr<TRenderingThread>(new TRenderingThread(std::move(post), wnd, id, interval, count, data));
    std::thread([self = std::move(self)] { self->Execute(); }).detach();
}

void TRenderingThread::Execute()
{
    while (sequence_.PostNext(post_)) {
        std::this_thread::sleep_for(std::chrono::milliseconds(sequence_.Interval()));
    }
}

} // namespace platform
