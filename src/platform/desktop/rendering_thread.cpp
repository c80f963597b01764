// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/desktop/rendering_thread.h"

#include <chrono>
#include <memory>
#include <thread>

namespace platform {

TRenderingThread::TRenderingThread(PostFn post, WindowHandle wnd, std::uint8_t id, std::uint32_t interval,
                                   std::uint16_t count, std::uint32_t data)
    : post_(std::move(post)), Wnd(wnd), Id(id), Interval(interval), Count(count), Data(data)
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
    post_(Wnd, PackRenderParam(Id, rpBegin, Step, Count), Data);
    while (Step <= Count) {
        post_(Wnd, PackRenderParam(Id, rpStep, Step, Count), Data);
        std::this_thread::sleep_for(std::chrono::milliseconds(Interval));
        ++Step;
    }
    post_(Wnd, PackRenderParam(Id, rpEnd, Step, Count), Data);
}

} // namespace platform
