// SPDX-License-Identifier: GPL-3.0-or-later
#include "sound/effects.h"

#include <cmath>
#include <limits>
#include <memory>
#include <string>

#include "platform/assertion.h"
#include "platform/services.h"
#include "sound/sound_source.h"

namespace {

// The utility side: on the user-interface thread, after the end.
void ReleaseSound(TSoundData* data)
{
    // The queue carried a bare pointer, so ownership is taken back here and the data is freed on
    // leaving, even by an exception.
    std::unique_ptr<TSoundData> sound(data);
    // A sound that could not be decoded never got a stream, so there is nothing to release.
    if (sound->Channel != platform::NoAudioStream) {
        platform::TheAudioOutput().Release(sound->Channel);
    }
    sound.reset(); // posts the end report
}

resources::Bytes FindSound(std::string_view res_name, const char* routine)
{
    const std::optional<resources::Bytes> bytes = resources::Find(res_name);
    // Assert throws, so the dereference below is reached only with a value.
    if (!bytes) {
        Assert(std::string(routine) + ": La ressource " + std::string(res_name) + " n'existe pas", "Effects");
    }
    return *bytes;
}

} // namespace

TSoundData::TSoundData(platform::WindowHandle window, std::uint8_t id, resources::Bytes stream)
    : Window(window), Id(id), Stream(stream)
{
    platform::Scheduler& scheduler = platform::TheScheduler();
    // The callback holds a bare this, so the object must stay at its address and the destructor
    // must stop the timer.
    Timer = scheduler.StartTimer(SoundLevelInterval, [this] {
        const std::optional<std::uint16_t> level = platform::TheAudioOutput().Level(Channel);
        if (!level) {
            return; // not playing (any more): nothing to report
        }
        Level = *level;
        platform::TheScheduler().Post(Window, platform::PackRenderParam(Id, platform::rpSoundLevel, 0, 0), Level);
    });
    scheduler.Post(Window, platform::PackRenderParam(Id, platform::rpSoundStart, 0, 0), 0);
}

TSoundData::~TSoundData()
{
    // The timer goes first, so that no tick can reach a dying object or report a level after the
    // end.
    platform::Scheduler& scheduler = platform::TheScheduler();
    scheduler.StopTimer(Timer);
    Stream = {};
    scheduler.Post(Window, platform::PackRenderParam(Id, platform::rpSoundEnd, 0, 0), Level);
}

void PlaySound(platform::WindowHandle window, std::uint8_t id, std::string_view res_name, double volume)
{
    const resources::Bytes bytes = FindSound(res_name, "PlaySound");
    platform::AudioOutput& output = platform::TheAudioOutput(); // fails before anything is posted
    // Told before decoding is tried, so a sound that turns out to be unplayable is observed too.
    if (const auto& sound_observer = platform::TheServices().sound_observer) {
        sound_observer(res_name);
    }
    std::unique_ptr<platform::AudioSource> source = sound::OpenSound(bytes);
    // Louder than the recording is not possible; a volume that is no number
    // plays silently.
    const float gain = volume >= 1.0 ? 1.0f : (volume > 0.0 ? static_cast<float>(volume) : 0.0f);

    // From here on only the end notification holds the sound.
    TSoundData* data = std::make_unique<TSoundData>(window, id, bytes).release();
    // The constructor has already posted the start report, so even this sound must go through
    // EndSync to get its end report and be freed.
    if (!source) {
        EndSync(data); // nothing to play: it ends at once
        return;
    }
    // Should the end come before Play returns, ReleaseSound still waits in the task queue of this
    // thread, so Channel is set by the time it looks.
    data->Channel = output.Play(std::move(source), gain, [data] { EndSync(data); });
}

std::int32_t SoundLength(std::string_view res_name)
{
    const resources::Bytes bytes = FindSound(res_name, "SoundLength");
    const std::unique_ptr<platform::AudioSource> source = sound::OpenSound(bytes);
    if (!source) {
        return 0;
    }
    return FramesToMs(source->Frames(), source->Rate());
}

void EndSync(TSoundData* data)
{
    platform::TheScheduler().PostTask([data] { ReleaseSound(data); });
}

std::int32_t FramesToMs(std::int64_t frames, int rate)
{
    // Also keeps a zero rate out of the division below.
    if (frames <= 0 || rate <= 0) {
        return 0;
    }
    // Ties are found in whole numbers by doubling the remainder. At rate 2000, 1 frame is 0.5 ms
    // and stays at 0, while 3 frames are 1.5 ms and become 2.
    const std::int64_t scaled = frames * 1000;
    std::int64_t ms = scaled / rate;
    const std::int64_t twice_rest = 2 * (scaled % rate);
    if (twice_rest > rate || (twice_rest == rate && (ms & 1) != 0)) {
        ++ms;
    }
    // A length beyond the 32-bit range is held at its maximum instead of wrapping.
    return static_cast<std::int32_t>(std::min<std::int64_t>(ms, std::numeric_limits<std::int32_t>::max()));
}
