// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio_clock_output.h"

#include <algorithm>
#include <vector>

namespace platform {

ClockAudioOutput::ClockAudioOutput(Scheduler& scheduler) : scheduler_(scheduler) { }

ClockAudioOutput::~ClockAudioOutput() = default;

AudioStreamId ClockAudioOutput::Play(std::unique_ptr<AudioSource> source, float volume, std::function<void()> ended)
{
    const AudioStreamId id = next_id_++;
    const double start = scheduler_.Now();
    const double length_ms = static_cast<double>(source->Frames()) * 1000.0 / source->Rate();
    PeakMeter meter(source->Rate(), 2 * LevelWindowMs);
    streams_.emplace(id, Stream{std::move(source), volume, start, std::move(meter)});
    // The agenda work outlives nothing of ours: it only calls `ended`.
    scheduler_.AtTime(start + length_ms, std::move(ended));
    return id;
}

std::optional<std::uint16_t> ClockAudioOutput::Level(AudioStreamId stream)
{
    const auto found = streams_.find(stream);
    if (found == streams_.end()) {
        return std::nullopt;
    }
    Stream& s = found->second;
    const std::int64_t position = FrameAt(scheduler_.Now() - s.start_ms, s.source->Rate());
    if (position >= s.source->Frames()) {
        return std::nullopt;
    }
    // Decode up to what is being heard; only the last window matters, so
    // whatever lies further back is read in passing.
    const int channels = s.source->Channels();
    std::vector<std::int16_t> buffer(1024 * static_cast<std::size_t>(channels));
    while (s.meter.Pushed() < position) {
        const auto want = static_cast<std::size_t>(std::min<std::int64_t>(1024, position - s.meter.Pushed()));
        const std::size_t got = s.source->Read(buffer.data(), want);
        if (got == 0) {
            break;
        }
        s.meter.Push(buffer.data(), got, channels);
    }
    return s.meter.LevelBefore(position, s.volume);
}

void ClockAudioOutput::Release(AudioStreamId stream)
{
    streams_.erase(stream);
}

} // namespace platform
