// SPDX-License-Identifier: GPL-3.0-or-later
// The process-wide services the program reaches without being handed them:
// the scheduler, the desktop, the audio output, the clock the solver
// measures its searches on and the listener told of every sound. They are
// installed together, as one set, by the desktop's main block, the stage or
// a test, and put back together when that scope ends.
#pragma once

#include <functional>
#include <string_view>

namespace platform {

class Scheduler;
class Desktop;
class AudioOutput;

struct Services {
    Scheduler* scheduler = nullptr;
    Desktop* desktop = nullptr;
    AudioOutput* audio_output = nullptr;
    // Seconds from an arbitrary origin; empty: the solver's monotonic clock.
    std::function<long double()> precise_time = {};
    // Told the name of every sound that starts; empty: nobody is told.
    std::function<void(std::string_view)> sound_observer = {};
};

// The set in place (all empty before anything is installed). Read the
// members through TheScheduler(), TheDesktop() and TheAudioOutput(), which
// fail with an assertion when theirs is missing.
const Services& TheServices();

// Installs a whole set for its lifetime and puts back the set that was in
// place before. Scopes nest; end them in reverse order, while no search runs
// and no sound starts on another thread.
class ServicesScope {
public:
    explicit ServicesScope(Services services);
    ~ServicesScope();
    ServicesScope(const ServicesScope&) = delete;
    ServicesScope& operator=(const ServicesScope&) = delete;

private:
    Services previous_;
};

} // namespace platform
