// SPDX-License-Identifier: GPL-3.0-or-later
// The program's pseudo-random generator: a linear congruential generator,
// seeded once at start, so a run under the simulated clock repeats exactly.
#pragma once

#include <cstdint>

class TRandom {
public:
    explicit TRandom(std::uint32_t seed = 0) : seed_(seed) { }
    // Uniform in 0 .. range - 1; 0 when range is 0.
    std::uint32_t Next(std::uint32_t range)
    {
        seed_ = seed_ * 0x08088405u + 1u;
        return static_cast<std::uint32_t>((std::uint64_t{seed_} * range) >> 32);
    }

private:
    std::uint32_t seed_;
};
