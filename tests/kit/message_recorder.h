// SPDX-License-Identifier: GPL-3.0-or-later
// A window of a scheduler that records the messages it handles: when, on
// the scheduler's clock, the four bytes of the wParam, and the data.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/render_protocol.h"
#include "platform/scheduler.h"

namespace test_kit {

struct Report {
    double at_ms;
    std::uint8_t id;
    std::uint8_t phase;
    std::uint8_t step;
    std::uint8_t count;
    std::uint32_t data;
};

// Registered with `scheduler` while it lives (or until Unregister); `also`
// sees each report as it is recorded.
class RecordingWindow : public platform::MessageTarget {
public:
    explicit RecordingWindow(platform::Scheduler& scheduler) : scheduler_(scheduler), handle(scheduler.Register(this))
    { }
    ~RecordingWindow() override { Unregister(); }

    void HandleMessage(std::uint32_t wparam, std::uint32_t lparam) override
    {
        const platform::RenderParam param = platform::UnpackRenderParam(wparam);
        reports.push_back({scheduler_.Now(), param.id, param.phase, param.step, param.count, lparam});
        if (also) also(reports.back());
    }

    // Goes from the scheduler: what is posted to it from now on is dropped.
    void Unregister()
    {
        if (handle == platform::NoWindow) return;
        scheduler_.Unregister(handle);
        handle = platform::NoWindow;
    }

    std::vector<Report> Phase(std::uint8_t phase) const
    {
        std::vector<Report> found;
        for (const Report& r : reports) {
            if (r.phase == phase) {
                found.push_back(r);
            }
        }
        return found;
    }

    // The data of every report, in order.
    std::vector<std::uint32_t> Data() const
    {
        std::vector<std::uint32_t> data;
        for (const Report& r : reports) data.push_back(r.data);
        return data;
    }

    // The levels of the sound reports (their phase 5), in order.
    std::vector<std::uint32_t> Levels() const
    {
        std::vector<std::uint32_t> levels;
        for (const Report& r : Phase(5)) {
            levels.push_back(r.data);
        }
        return levels;
    }

private:
    platform::Scheduler& scheduler_;

public:
    platform::WindowHandle handle;
    std::vector<Report> reports;
    std::function<void(const Report&)> also;
};

} // namespace test_kit
