// SPDX-License-Identifier: GPL-3.0-or-later
// The recent past of a playing sound, for its level: the peak of every
// decoded frame (the larger of its two sides) in a ring that reaches back a
// little further than the device buffers ahead.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/audio_output.h"

namespace platform {

class PeakMeter {
public:
    // Keeps at least `history_ms` of frames at `rate`.
    PeakMeter(int rate, int history_ms);

    // Appends interleaved frames of `channels` (1 or 2).
    void Push(const std::int16_t* frames, std::size_t count, int channels);

    // The peak of the LevelWindowMs before `position` (a frame index), over
    // the frames pushed so far; 0 when none of them is in the window.
    std::uint16_t PeakBefore(std::int64_t position) const;

    // The same scaled by `volume` and rounded.
    std::uint16_t LevelBefore(std::int64_t position, float volume) const;

    std::int64_t Pushed() const { return pushed_; }
    std::int64_t Capacity() const { return static_cast<std::int64_t>(ring_.size()); }
    std::int64_t Window() const { return window_; }

private:
    std::vector<std::uint16_t> ring_;
    std::int64_t mask_;
    std::int64_t window_;
    std::int64_t pushed_ = 0;
};

// The frame a position in milliseconds falls on (tolerant of the clock's
// rounding: 40 ms at 8 kHz is frame 320, not 319).
std::int64_t FrameAt(double ms, int rate);

// Samples as handed to the device at `volume`.
void ScaleSamples(std::int16_t* samples, std::size_t count, float volume);

} // namespace platform
