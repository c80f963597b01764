// SPDX-License-Identifier: GPL-3.0-or-later
// Puzzles made to order: each has exactly one solution, is minimal (no given
// can be taken away and leave it so) and, when a level is asked, is of that
// level by the logic engine's rating. The same seed gives the same puzzle on
// every machine: the random numbers are our own (SplitMix64), and the fast
// engine and the rating are deterministic.
//
// An attempt draws a solution grid (the three boxes of the diagonal filled at
// random, the fast engine's completion of them), then takes its givens away
// in a random order, each while the solution stays the only one; one pass
// leaves a minimal puzzle, since a given that could not go then cannot go
// once others are gone. A symmetric puzzle takes its givens away in pairs
// turned half a turn about the centre (the centre alone), and is minimal as
// a symmetric puzzle: no given can go with its twin. (Minimal given by given
// as well are fewer than one in fifty.) Attempts follow one another until
// one is of the level.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>

#include "solver/grid_text.h"
#include "solver/logic_solver.h"

// SplitMix64: a small generator whose numbers are the same everywhere.
class SplitMix64 {
public:
    explicit SplitMix64(std::uint64_t seed) : state_(seed) { }
    std::uint64_t Next()
    {
        std::uint64_t z = state_ += 0x9E3779B97F4A7C15u;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        return z ^ (z >> 31);
    }
    // A number from 0 to n - 1 (n from 1 to 81: the bias is far below
    // anything seen).
    int Below(int n) { return static_cast<int>(Next() % static_cast<std::uint64_t>(n)); }

private:
    std::uint64_t state_;
};

// The seed of the index-th of a series of seeds drawn from one: puzzle i of
// vantrel-solve --generate, attempt k of GeneratePuzzle.
std::uint64_t SeedOf(std::uint64_t seed, std::uint64_t index);

// One attempt: a minimal puzzle with one solution, of any level.
GridDigits MakeMinimalPuzzle(std::uint64_t seed, bool symmetric);

// Attempts from the seed on until one is of the level (any when none is
// given). Empty only when `stop` was set first; it is looked at between
// attempts, a millisecond or less apart.
std::optional<GridDigits> GeneratePuzzle(std::uint64_t seed, std::optional<LogicLevel> level, bool symmetric,
                                         const std::atomic<bool>* stop = nullptr);

// Whether the puzzle is minimal: every given is needed for the solution to
// stay the only one; with `symmetric`, every given with its twin. The puzzle
// must have exactly one solution.
bool IsMinimal(const GridDigits& puzzle, bool symmetric = false);
