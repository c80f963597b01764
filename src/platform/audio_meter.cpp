// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio_meter.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>

namespace platform {

PeakMeter::PeakMeter(int rate, int history_ms)
{
    const auto wanted = std::max<std::int64_t>(std::int64_t{rate} * history_ms / 1000, 1);
    // A power-of-two size lets `index & mask_` stand in for a modulo: 8000 Hz over 40 ms wants 320
    // frames, gets 512, and the mask is 511.
    ring_.assign(std::bit_ceil(static_cast<std::uint64_t>(wanted)), 0);
    mask_ = static_cast<std::int64_t>(ring_.size()) - 1;
    window_ = std::max<std::int64_t>(std::int64_t{rate} * LevelWindowMs / 1000, 1);
}

void PeakMeter::Push(const std::int16_t* frames, std::size_t count, int channels)
{
    for (std::size_t i = 0; i < count; ++i) {
        // Widened to int before the sign is dropped, so -32768 becomes 32768, which still fits the
        // ring's unsigned entries.
        int peak = std::abs(int{frames[i * channels]});
        if (channels > 1) {
            peak = std::max(peak, std::abs(int{frames[i * channels + 1]}));
        }
        ring_[pushed_ & mask_] = static_cast<std::uint16_t>(peak);
        ++pushed_;
    }
}

std::uint16_t PeakMeter::PeakBefore(std::int64_t position) const
{
    const std::int64_t end = std::min(position, pushed_);
    // Frames the ring has overwritten are left out. With a window of 160, 900 frames pushed and
    // position 1000, frames 840 to 899 are scanned; from position 1060 on the range is empty and
    // the peak stays 0.
    const std::int64_t begin = std::max({position - window_, pushed_ - Capacity(), std::int64_t{0}});
    std::uint16_t peak = 0;
    for (std::int64_t i = begin; i < end; ++i) {
        peak = std::max(peak, ring_[i & mask_]);
    }
    return peak;
}

std::uint16_t PeakMeter::LevelBefore(std::int64_t position, float volume) const
{
    const std::uint16_t peak = PeakBefore(position);
    if (volume >= 1.0f) {
        return peak;
    }
    return static_cast<std::uint16_t>(std::lround(peak * static_cast<double>(std::max(volume, 0.0f))));
}

std::int64_t FrameAt(double ms, int rate)
{
    return static_cast<std::int64_t>(std::floor(ms * rate / 1000.0 + 1e-6));
}

void ScaleSamples(std::int16_t* samples, std::size_t count, float volume)
{
    // Gain past this point is below 1, so the rounded product fits 16 bits without clamping; a
    // negative volume gives silence.
    if (volume >= 1.0f) {
        return;
    }
    const double gain = std::max(volume, 0.0f);
    for (std::size_t i = 0; i < count; ++i) {
        samples[i] = static_cast<std::int16_t>(std::lround(samples[i] * gain));
    }
}

} // namespace platform
