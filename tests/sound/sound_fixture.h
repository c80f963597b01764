// SPDX-License-Identifier: GPL-3.0-or-later
// What the sound tests share: the fixture sounds (tests/sound/fixtures, made
// by make_fixtures.py) and the kit's window that records the reports it
// receives.
#pragma once

#include <cstdint>
#include <vector>

#include "message_recorder.h"
#include "platform/resource_store.h"

namespace sound_test {

// Peaks of STEPS16's ten 40 ms segments (16-bit mono, 8 kHz, 400 ms).
inline const std::vector<std::uint16_t> Steps16Peaks = {1000, 32768, 0, 16000, 250, 32767, 8000, 4000, 2000, 12345};
// Peaks of STEREO8's five 40 ms segments, the louder side of each (8-bit
// stereo, 8 kHz, 200 ms): byte 0 reads -32768, byte 255 reads 32512.
inline const std::vector<std::uint16_t> Stereo8Peaks = {32768, 32512, 16384, 256, 1280};

// The window that records the reports it receives.
using test_kit::RecordingWindow;
using test_kit::Report;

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
