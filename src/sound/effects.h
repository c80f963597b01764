// SPDX-License-Identifier: GPL-3.0-or-later
// Sound effects: plays a sound resource for a window and tells that window
// how it goes, with render messages of the sound phases (Step and Count 0):
// the start while PlaySound runs, the level every 40 ms while it plays, and
// the end once it has ended and been let go. Also measures sound lengths.
//
// Everything here runs on the user-interface thread except EndSync, which the
// audio side calls; it only posts to the utility side (the scheduler's task
// queue), which lets go of the stream and then of the TSoundData.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/audio_output.h"
#include "platform/resource_store.h"
#include "platform/scheduler.h"

inline constexpr std::uint32_t SoundLevelInterval = 40; // ms

// One playing sound. Nobody holds it after PlaySound but the end
// notification; the utility side frees it.
struct TSoundData {
    // Starts the level timer and posts the start report.
    TSoundData(platform::WindowHandle window, std::uint8_t id, resources::Bytes stream);
    // Stops the timer, lets go of the resource, then posts the end report
    // with the last level. The output's stream must be released first.
    ~TSoundData();
    TSoundData(const TSoundData&) = delete;
    TSoundData& operator=(const TSoundData&) = delete;

    platform::AudioStreamId Channel = platform::NoAudioStream; // none for a sound that cannot play
    platform::WindowHandle Window;
    std::uint8_t Id;
    std::uint16_t Level = 0; // last measured peak, 0 to 32768
    resources::Bytes Stream; // the resource's bytes, read in place
    platform::TimerId Timer = 0;
};

// Plays the sound resource `res_name` at `volume` (1.0 and above play at
// 1.0) with reports to `window` under `id`. A missing resource throws the
// assertion and posts nothing; a resource that cannot be decoded starts and
// ends at once.
void PlaySound(platform::WindowHandle window, std::uint8_t id, std::string_view res_name, double volume);

// The length of the sound resource in whole milliseconds, the nearest, an
// exact half to the even neighbour; 0 for one that cannot be decoded. A
// missing resource throws the assertion. Reads the header anew every time.
std::int32_t SoundLength(std::string_view res_name);

// Every sound that starts is told, by the name the caller spelled, to the
// sound observer of the installed services (the stage writes them into its
// transcript).

// The audio side's end notice: hands the sound to the utility side, nothing
// else. Any thread.
void EndSync(TSoundData* data);

// Milliseconds of `frames` at `rate`, rounded as SoundLength rounds.
std::int32_t FramesToMs(std::int64_t frames, int rate);
