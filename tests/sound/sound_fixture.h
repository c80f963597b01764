// SPDX-License-Identifier: GPL-3.0-or-later
// What the sound tests share: the fixture sounds (tests/sound/fixtures, made
// by make_fixtures.py) and a window that records the reports it receives.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/resource_store.h"
#include "platform/scheduler.h"

namespace sound_test {

// Peaks of STEPS16's ten 40 ms segments (16-bit mono, 8 kHz, 400 ms).
inline const std::vector<std::uint16_t> Steps16Peaks = {1000, 32768, 0, 16000, 250, 32767, 8000, 4000, 2000, 12345};
// Peaks of STEREO8's five 40 ms segments, the louder side of each (8-bit
// stereo, 8 kHz, 200 ms): byte 0 reads -32768, byte 255 reads 32512.
inline const std::vector<std::uint16_t> Stereo8Peaks = {32768, 32512, 16384, 256, 1280};

struct Report {
    double at_ms;
    std::uint8_t id;
    std::uint8_t phase;
    std::uint8_t step;
    std::uint8_t count;
    std::uint32_t data;
};

class RecordingWindow : public platform::MessageTarget {
public:
    explicit RecordingWindow(platform::Scheduler& scheduler) : scheduler_(scheduler), handle(scheduler.Register(this))
    { }
    ~RecordingWindow() override { scheduler_.Unregister(handle); }

    void HandleMessage(std::uint32_t wparam, std::uint32_t lparam) override
    {
        reports.push_back({scheduler_.Now(), static_cast<std::uint8_t>(wparam), static_cast<std::uint8_t>(wparam >> 8),
                           static_cast<std::uint8_t>(wparam >> 16), static_cast<std::uint8_t>(wparam >> 24), lparam});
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
    const platform::WindowHandle handle;
    std::vector<Report> reports;
};

inline resources::Bytes Fixture(const char* name)
{
    resources::Rescan();
    const auto bytes = resources::Find(name);
    if (!bytes) {
        return {};
    }
    return *bytes;
}

} // namespace sound_test
