// SPDX-License-Identifier: GPL-3.0-or-later
// Where sounds are heard: the sound server on the desktop, a clock when there
// is no device (or in the stage). A sound is handed over as a source that is
// decoded while it plays; its level and its end come from the decoded samples
// and the play position, whichever output plays it.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace platform {

// A decoded sound, read once from front to back: interleaved signed 16-bit
// frames of one or two channels.
class AudioSource {
public:
    virtual ~AudioSource() = default;
    virtual int Rate() const = 0;            // frames per second
    virtual int Channels() const = 0;        // 1 or 2
    virtual std::int64_t Frames() const = 0; // the whole length, known before playing
    // Writes up to `frames` frames into `out` and returns how many; fewer
    // only at the end.
    virtual std::size_t Read(std::int16_t* out, std::size_t frames) = 0;
};

using AudioStreamId = std::uint32_t;
inline constexpr AudioStreamId NoAudioStream = 0;

// The peak level is measured over this much of what was heard last.
inline constexpr int LevelWindowMs = 20;
// Full scale of a level: the magnitude of the most negative sample.
inline constexpr std::uint32_t LevelFullScale = 32768;

class AudioOutput {
public:
    virtual ~AudioOutput() = default;

    // Starts playing at once, at `volume` (0 to 1, applied to the samples).
    // `ended` is called exactly once, when the play position has reached the
    // source's length, on another thread or from the scheduler's agenda: it
    // may only post. User-interface thread.
    virtual AudioStreamId Play(std::unique_ptr<AudioSource> source, float volume, std::function<void()> ended) = 0;

    // The peak of the last LevelWindowMs heard, 0 to LevelFullScale, scaled
    // by the volume; nothing when the stream is not playing (it has ended,
    // or is unknown). User-interface thread.
    virtual std::optional<std::uint16_t> Level(AudioStreamId stream) = 0;

    // Lets go of the stream: its source is not read any more. User-interface
    // thread.
    virtual void Release(AudioStreamId stream) = 0;
};

// The output of this process, installed with the other services.
AudioOutput& TheAudioOutput();

} // namespace platform
