// SPDX-License-Identifier: GPL-3.0-or-later
// The WAVE parser and the sound sources (PCM, and MP3 through mpg123)
// against any bytes. Beyond not crashing:
// - what ParseWave gives lies inside the file and is something we can play;
// - a source exists only for a parsed WAVE, reports a usable layout, never
//   writes past what it was asked for and gives exactly its announced
//   length in frames;
// - PCM samples are the file's bytes, read as 8-bit unsigned or 16-bit
//   signed little-endian.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "fuzz_check.h"
#include "sound/sound_source.h"
#include "sound/wave.h"

namespace {

// Reading stops here: a fact chunk may announce hours of silence.
constexpr std::int64_t MaxFramesRead = 1 << 14;

FUZZ_UNTRACED std::int16_t PcmSample(const sound::WaveInfo& info, std::size_t index)
{
    const std::uint8_t* p = info.data.data();
    if (info.bits == 8) return static_cast<std::int16_t>((p[index] - 128) * 256);
    return static_cast<std::int16_t>(p[2 * index] | (p[2 * index + 1] << 8));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const resources::Bytes file(data, size);
    const auto info = sound::ParseWave(file);
    if (info) {
        FUZZ_CHECK(info->data.data() >= file.data() && info->data.data() + info->data.size() <= file.data() + size);
        FUZZ_CHECK(info->channels == 1 || info->channels == 2);
        FUZZ_CHECK(info->rate > 0 && info->rate <= 1'000'000);
        FUZZ_CHECK(info->codec != sound::WaveCodec::Pcm || info->bits == 8 || info->bits == 16);
    }

    auto source = sound::OpenSound(file);
    if (!info) {
        FUZZ_CHECK(!source);
    }
    if (!source) return 0;
    const int channels = source->Channels();
    FUZZ_CHECK(channels == 1 || channels == 2);
    FUZZ_CHECK(source->Rate() > 0);
    const std::int64_t frames = source->Frames();
    FUZZ_CHECK(frames >= 0);
    const bool pcm = info->codec == sound::WaveCodec::Pcm;
    if (pcm) {
        FUZZ_CHECK(channels == info->channels && source->Rate() == info->rate);
        FUZZ_CHECK(frames ==
                   static_cast<std::int64_t>(info->data.size() / static_cast<std::size_t>(channels * info->bits / 8)));
    }

    // Uneven request sizes, as an output pulls whatever its buffer wants;
    // each buffer is exactly as long as asked so that a write past it shows.
    static constexpr std::size_t requests[] = {1, 1152, 7, 4096, 529, 2};
    const std::int64_t limit = std::min(frames, MaxFramesRead);
    std::int64_t read = 0;
    for (std::size_t k = 0; read < limit; ++k) {
        const std::size_t want = requests[k % std::size(requests)];
        std::vector<std::int16_t> out(want * static_cast<std::size_t>(channels));
        const std::size_t got = source->Read(out.data(), want);
        FUZZ_CHECK(got <= want);
        FUZZ_CHECK(static_cast<std::int64_t>(got) ==
                   std::min<std::int64_t>(static_cast<std::int64_t>(want), frames - read));
        if (pcm) {
            for (std::size_t i = 0; i < got * static_cast<std::size_t>(channels); ++i) {
                FUZZ_CHECK(out[i] == PcmSample(*info, static_cast<std::size_t>(read) * channels + i));
            }
        }
        read += static_cast<std::int64_t>(got);
    }
    if (frames <= MaxFramesRead) {
        std::int16_t spare[4];
        FUZZ_CHECK(source->Read(spare, 2) == 0); // the end stays the end
    }
    return 0;
}
