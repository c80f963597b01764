// SPDX-License-Identifier: GPL-3.0-or-later
#include "render/choreography.h"

#include <algorithm>

TStepTiming Choreography::Timing(TPace pace, std::uint8_t count, std::uint32_t interval) const
{
    if (!Quick || count <= QuickSteps) return {count, interval};
    const std::uint64_t span = std::uint64_t{interval} * count; // from the first step to the end
    switch (pace) {
    case TPace::Ramp: return {QuickSteps, interval};
    case TPace::AlongSound: return {QuickSteps, static_cast<std::uint32_t>(span / QuickSteps)};
    case TPace::Each: {
        // No longer than QuickSteps intervals, the steps at least a ms apart.
        const std::uint64_t closer = std::uint64_t{interval} * QuickSteps / count;
        return {count, interval == 0 ? 0 : static_cast<std::uint32_t>(std::max<std::uint64_t>(closer, 1))};
    }
    }
    return {count, interval};
}

Choreography& TheChoreography()
{
    static Choreography choreography;
    return choreography;
}
