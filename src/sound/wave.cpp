// SPDX-License-Identifier: GPL-3.0-or-later
#include "sound/wave.h"

#include <algorithm>
#include <cstring>

namespace sound {

namespace {

// Reads the header of a WAVE in place and reduces it to a WaveInfo. ParseWave walks the chunks
// once, keeping the first fmt, fact and data chunk in whatever order they come, and only
// afterwards interprets and checks the fields. U16 and U32 do no bounds checks, so each size test
// must come before the reads it covers.
constexpr std::uint16_t TagPcm = 0x0001;
constexpr std::uint16_t TagMpegLayer3 = 0x0055;
constexpr std::uint16_t TagExtensible = 0xFFFE;

std::uint16_t U16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t U32(const std::uint8_t* p)
{
    return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[3]} << 24);
}

// The array type admits only four-character ids at compile time; the terminator is not compared.
bool Is(const std::uint8_t* p, const char (&id)[5])
{
    return std::memcmp(p, id, 4) == 0;
}

} // namespace

std::optional<WaveInfo> ParseWave(resources::Bytes file)
{
    if (file.size() < 12 || !Is(file.data(), "RIFF") || !Is(file.data() + 8, "WAVE")) {
        return std::nullopt;
    }
    std::optional<resources::Bytes> fmt;
    std::optional<resources::Bytes> data;
    std::optional<std::uint32_t> fact;
    std::size_t pos = 12;
    while (pos + 8 <= file.size()) {
        const std::uint8_t* header = file.data() + pos;
        const std::size_t size = U32(header + 4);
        const std::size_t body = pos + 8;
        // A chunk that runs past the end is cut there (a truncated file).
        const resources::Bytes chunk = file.subspan(body, std::min(size, file.size() - body));
        if (Is(header, "fmt ") && !fmt) {
            fmt = chunk;
        } else if (Is(header, "fact") && chunk.size() >= 4 && !fact) {
            fact = U32(chunk.data());
        } else if (Is(header, "data") && !data) {
            data = chunk;
        }
        // Nothing can follow a cut chunk, and stopping here keeps a huge size out of the sum
        // below.
        if (size > file.size() - body) {
            break;
        }
        // Chunks start at even offsets, so a body of 5 bytes is followed by one pad byte that its
        // size leaves out.
        pos = body + size + (size & 1);
    }
    if (!fmt || !data || fmt->size() < 16) {
        return std::nullopt;
    }
    const std::uint8_t* f = fmt->data();
    std::uint16_t tag = U16(f);
    // A shorter extensible header keeps its tag and is refused below.
    if (tag == TagExtensible && fmt->size() >= 40) {
        tag = U16(f + 24); // the first two bytes of the sub-format's GUID
    }
    WaveInfo info;
    info.channels = U16(f + 2);
    // Capped before the cast, as a value above the int range would otherwise turn negative.
    info.rate = static_cast<int>(std::min<std::uint32_t>(U32(f + 4), 1'000'000));
    info.bits = U16(f + 14);
    info.data = *data;
    if (info.channels < 1 || info.channels > 2 || info.rate <= 0) {
        return std::nullopt;
    }
    if (tag == TagPcm) {
        if (info.bits != 8 && info.bits != 16) {
            return std::nullopt;
        }
        info.codec = WaveCodec::Pcm;
    } else if (tag == TagMpegLayer3) {
        info.codec = WaveCodec::MpegLayer3;
        // Only MP3 needs this count; for PCM the size of the data gives it.
        info.fact_frames = fact;
    } else {
        return std::nullopt;
    }
    return info;
}

} // namespace sound
