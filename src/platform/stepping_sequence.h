// SPDX-License-Identifier: GPL-3.0-or-later
// The posts of one stepping sequence, the same on both sides: the begin
// (carrying Step 1) and the first step back to back, then each further step
// an interval after the one before, then the end (carrying Count + 1) an
// interval after the last step. Both sides put the next call of PostNext
// an interval after the last on one agenda of every sequence: the desktop's
// stepping thread on the real clock, the stage on its simulated one.
#pragma once

#include <cstdint>
#include <functional>

#include "platform/scheduler.h"

namespace platform {

class SteppingSequence {
public:
    using PostFn = std::function<void(WindowHandle, std::uint32_t wparam, std::uint32_t lparam)>;

    SteppingSequence(WindowHandle window, std::uint8_t id, std::uint16_t count, std::uint32_t data,
                     std::uint32_t interval_ms)
        : window_(window), id_(id), count_(count), data_(data), interval_(interval_ms)
    { }

    // Posts what is due now through `post(window, wparam, lparam)`. True
    // when more is to come, Interval() later; false once the end is posted.
    template <typename Post> bool PostNext(Post&& post)
    {
        if (!begun_) {
            begun_ = true;
            post(window_, PackRenderParam(id_, rpBegin, step_, count_), data_);
        }
        if (step_ <= count_) {
            post(window_, PackRenderParam(id_, rpStep, step_, count_), data_);
            ++step_;
            return true;
        }
        post(window_, PackRenderParam(id_, rpEnd, step_, count_), data_);
        return false;
    }
    std::uint32_t Interval() const { return interval_; }

private:
    WindowHandle window_;
    std::uint8_t id_;
    std::uint16_t count_;
    std::uint16_t step_ = 1; // up to Count + 1: 256 after 255 steps
    std::uint32_t data_;
    std::uint32_t interval_;
    bool begun_ = false;
};

} // namespace platform
