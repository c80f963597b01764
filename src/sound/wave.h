// SPDX-License-Identifier: GPL-3.0-or-later
// The RIFF WAVE files of the sound resources, read in place: which codec,
// how many channels at what rate, and where the samples lie.
#pragma once

#include <cstdint>
#include <optional>

#include "platform/resource_store.h"

namespace sound {

enum class WaveCodec { Pcm, MpegLayer3 };

struct WaveInfo {
    WaveCodec codec = WaveCodec::Pcm;
    int channels = 0;      // 1 or 2
    int rate = 0;          // frames per second
    int bits = 0;          // PCM: 8 (unsigned) or 16 (signed)
    resources::Bytes data; // the data chunk, cut short where the file ends
    // Frames before encoding (an MP3 coder adds some in front and behind).
    std::optional<std::uint32_t> fact_frames;
};

// Nothing when the bytes are not a WAVE we can play: not RIFF WAVE, no fmt
// or data chunk, a codec other than PCM and MPEG Layer 3, other PCM widths
// than 8 and 16 bits, more than two channels.
std::optional<WaveInfo> ParseWave(resources::Bytes file);

} // namespace sound
