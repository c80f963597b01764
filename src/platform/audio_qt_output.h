// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop's output: every sound gets its own QAudioSink on the default
// device, fed in push mode by an audio thread of ours, so a blocking pause
// of the user-interface thread never starves playback. That thread also
// looks for the device, so the output is there at once. The play position is
// what the device says it has processed; a sound with no device, or whose
// sink cannot open, fails or stops moving, plays silently on the clock (from
// where it was), with the same level and end reports.
#pragma once

#include <memory>
#include <optional>

#include "platform/audio_output.h"

namespace platform {

class QtAudioOutput : public AudioOutput {
public:
    // Needs the application object. Starts the audio thread.
    QtAudioOutput();
    ~QtAudioOutput() override;
    QtAudioOutput(const QtAudioOutput&) = delete;
    QtAudioOutput& operator=(const QtAudioOutput&) = delete;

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
    // Whether the sound server has a device; waits until the audio thread
    // has asked it.
    bool HasDevice() const;

    struct Engine;

private:
    std::shared_ptr<Engine> engine_;
};

// The desktop's output: the device when the sound server has one, else the
// clock. Returns at once; the device is looked for on the audio thread.
std::unique_ptr<AudioOutput> OpenAudioOutput();

} // namespace platform
