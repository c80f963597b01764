// SPDX-License-Identifier: GPL-3.0-or-later
// The render message on the wire: the phase of a message and the packing of
// Id, phase, Step and Count into its wParam, and the names of a window's
// Ids for traces. Everything that posts or reads a render message (the
// schedulers, the sounds, the windows, the stage) uses these.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace platform {

enum TRenderPhase : std::uint8_t {
    rpCue = 0,        // a bare request (PostRender)
    rpBegin = 1,      // a timed sequence starts
    rpStep = 2,       // one of its steps
    rpEnd = 3,        // it has ended
    rpSoundStart = 4, // a sound reports
    rpSoundLevel = 5,
    rpSoundEnd = 6,
};

// "rpCue" and so on; "rp?" for a byte that is no phase.
constexpr const char* PhaseName(std::uint8_t phase)
{
    constexpr const char* names[] = {"rpCue",        "rpBegin",      "rpStep",    "rpEnd",
                                     "rpSoundStart", "rpSoundLevel", "rpSoundEnd"};
    return phase < 7 ? names[phase] : "rp?";
}

// wParam of a render message: Id, phase (low 7 bits), Step and Count, OR-ed
// in 32 bits, so Step 256 (the end of a 255-step sequence) spills into the
// Count byte, which already has that bit.
constexpr std::uint32_t PackRenderParam(std::uint8_t id, std::uint8_t phase, std::uint16_t step, std::uint16_t count)
{
    return std::uint32_t{id} | (std::uint32_t{phase & 0x7Fu} << 8) | (std::uint32_t{step} << 16) |
           (std::uint32_t{count} << 24);
}

// The four bytes of a wParam, as the receiver reads them.
struct RenderParam {
    std::uint8_t id = 0;
    std::uint8_t phase = rpCue; // the whole byte: a phase, or a stray value
    std::uint8_t step = 0;
    std::uint8_t count = 0;
};

constexpr RenderParam UnpackRenderParam(std::uint32_t wparam)
{
    return {static_cast<std::uint8_t>(wparam), static_cast<std::uint8_t>(wparam >> 8),
            static_cast<std::uint8_t>(wparam >> 16), static_cast<std::uint8_t>(wparam >> 24)};
}

// One entry of a window's table of Id names (for traces). Each window keeps
// its table beside its Id enum; numbers mean something only to their window.
struct IdName {
    std::uint8_t id;
    const char* name;
};

// No two entries of one window's table share a number (checked at compile
// time beside every table).
constexpr bool UniqueIds(std::span<const IdName> names)
{
    for (std::size_t i = 0; i < names.size(); ++i) {
        for (std::size_t j = i + 1; j < names.size(); ++j) {
            if (names[i].id == names[j].id) return false;
        }
    }
    return true;
}

// The name of `id` in the table; nullptr when it has none.
constexpr const char* NameOfId(std::span<const IdName> names, std::uint8_t id)
{
    for (const IdName& entry : names) {
        if (entry.id == id) return entry.name;
    }
    return nullptr;
}

} // namespace platform
