// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop's output: every sound gets its own PulseAudio stream on the
// default sink, fed by an audio thread of ours that alone owns the
// connection to the sound server, so a blocking pause of the user-interface
// thread never starves playback. That thread also connects, so the output is
// there at once. The play position is what the server says it has played; a
// sound with no server, or whose stream cannot open, fails or stops moving,
// plays silently on the clock (from where it was), with the same level and
// end reports. A lost server is looked for again while sounds are asked for,
// and the first sound asked for once it is back plays on it.
#pragma once

#include <memory>
#include <optional>

#include "platform/audio_output.h"

namespace platform {

class PulseAudioOutput : public AudioOutput {
public:
    // Needs the application object. Starts the audio thread.
    PulseAudioOutput();
    ~PulseAudioOutput() override;
    PulseAudioOutput(const PulseAudioOutput&) = delete;
    PulseAudioOutput& operator=(const PulseAudioOutput&) = delete;

    AudioStreamId Play(std::unique_ptr<AudioSource> source, float volume, std::function<void()> ended) override;
    std::optional<std::uint16_t> Level(AudioStreamId stream) override;
    void Release(AudioStreamId stream) override;

    // How a stream has been playing, while it is known.
    struct StreamInfo {
        bool on_device = false;       // its samples went to the device
        double start_latency_ms = -1; // from Play to the first samples handed over
    };
    std::optional<StreamInfo> Info(AudioStreamId stream) const;
    // Streams so far whose samples went to the device.
    std::size_t StreamsOnDevice() const;
    // Whether the sound server had a device when the audio thread first
    // asked it; waits until it has.
    bool HasDevice() const;

    struct Engine;

private:
    std::shared_ptr<Engine> engine_;
};

// The desktop's output: the device when the sound server has one, else the
// clock. Returns at once; the device is looked for on the audio thread.
std::unique_ptr<AudioOutput> OpenAudioOutput();

} // namespace platform
