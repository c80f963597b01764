// SPDX-License-Identifier: GPL-3.0-or-later
// Sound resources decoded while they play, straight from the bytes in the
// executable: nothing is copied, nothing is decoded ahead.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/audio_output.h"
#include "platform/resource_store.h"
#include "sound/wave.h"

namespace sound {

// What an MP3 coder puts in front of the samples: the encoder's 576 frames
// and the decoder's 529. The fact chunk says how many follow.
inline constexpr std::int64_t Mp3CoderDelay = 576 + 529;

// A source reading the WAVE in `file`, or nothing when it cannot be played
// (see ParseWave; for MP3 also a data chunk without a frame mpg123 accepts).
// The bytes must outlive the source.
std::unique_ptr<platform::AudioSource> OpenSound(resources::Bytes file);

} // namespace sound
