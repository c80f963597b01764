// SPDX-License-Identifier: GPL-3.0-or-later
// How the windows' timed sequences run: as their tables have them, or quick
// (vantrel --quick, for a person who asks for less animation). Quick, every
// sequence keeps its order, its last step and its end, so that every
// picture it ends on is the same, with a few steps where it had many; and
// the main window does not shake. The switch is set once, before the first
// window is made.
#pragma once

#include <cstdint>

// What the steps of a sequence are, which says how it may be hurried.
enum class TPace : std::uint8_t {
    // Points on a way to its end (a fade, a slide): a few of them, the
    // interval kept, reach the same end sooner.
    Ramp,
    // Each a thing of its own (a button lit, a cell shown): all of them,
    // closer together, so that the sequence lasts no longer than a few.
    Each,
    // A ramp over a sound that plays on anyway (the fades of the song): a
    // few steps spread over the same span, which nobody waits for.
    AlongSound,
};

// The steps of a sequence and the ms between them.
struct TStepTiming {
    std::uint8_t Count;
    std::uint32_t Interval;
};

struct Choreography {
    // The steps a quick sequence has at most (more only for a TPace::Each).
    static constexpr std::uint8_t QuickSteps = 5;

    bool Quick = false;

    // The steps and interval a sequence runs with, asked for with `count`
    // and `interval`: those themselves unless quick.
    TStepTiming Timing(TPace pace, std::uint8_t count, std::uint32_t interval) const;
    // How long a pause between two phases of the show lasts, asked for as
    // `ms`: a fifth of it quick, so that nobody waits on a still picture.
    std::uint32_t Wait(std::uint32_t ms) const { return Quick ? ms / QuickWaitShare : ms; }
    static constexpr std::uint32_t QuickWaitShare = 5;
    // The main window shakes with a drop's explosion.
    bool Shakes() const { return !Quick; }
};

// The choreography of this process.
Choreography& TheChoreography();
