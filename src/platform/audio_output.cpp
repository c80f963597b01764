// SPDX-License-Identifier: GPL-3.0-or-later
#include "platform/audio_output.h"

#include "platform/assertion.h"
#include "platform/services.h"

namespace platform {

AudioOutput& TheAudioOutput()
{
    AudioOutput* output = TheServices().audio_output;
    // Assert does not return: it throws EAssertion, so the dereference below is reached only with
    // an output installed.
    if (!output) {
        Assert("TheAudioOutput : Pas de sortie audio installée", "Platform");
    }
    return *output;
}

} // namespace platform
