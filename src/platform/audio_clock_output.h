// SPDX-License-Identifier: GPL-3.0-or-later
// An output that plays nothing aloud: the play position is the scheduler's
// time since the start. The stage plays on it under the simulated clock; the
// desktop falls back to it when no audio device is there, so every sound
// still reports its levels and its end.
#pragma once

#include <map>

#include "platform/audio_meter.h"
#include "platform/audio_output.h"
#include "platform/scheduler.h"

namespace platform {

class ClockAudioOutput : public AudioOutput {
public:
    explicit ClockAudioOutput(Scheduler& scheduler);
    ~ClockAudioOutput() override;

    AudioStreamId Play(std::unique_ptr<AudioSource> source, float volume, std::function<void()> ended) override;
    std::optional<std::uint16_t> Level(AudioStreamId stream) override;
    void Release(AudioStreamId stream) override;

    std::size_t StreamCount() const { return streams_.size(); }

private:
    struct Stream {
        std::unique_ptr<AudioSource> source;
        float volume;
        double start_ms;
        PeakMeter meter;
    };

    Scheduler& scheduler_;
    std::map<AudioStreamId, Stream> streams_;
    AudioStreamId next_id_ = 1;
};

} // namespace platform
