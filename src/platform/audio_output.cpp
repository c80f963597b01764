#include "audio_output.h"

#include "assertion.h"

namespace platform {

namespace {
AudioOutput* installed_output = nullptr;
} // namespace

AudioOutput& TheAudioOutput()
{
    if (!installed_output) {
        Assert("TheAudioOutput : Pas de sortie audio installée", "Platform");
    }
    return *installed_output;
}

void InstallAudioOutput(AudioOutput* output)
{
    installed_output = output;
}

} // namespace platform
