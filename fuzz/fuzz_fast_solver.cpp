// SPDX-License-Identifier: GPL-3.0-or-later
// The fast engine on arbitrary cell contents: 81 bytes make the cells (most
// empty, some digits, a few values no digit at all), one more the limit.
// Beyond not crashing:
// - a value above 9, or a digit repeated in a row, column or box, is Invalid,
//   and nothing else is;
// - every solution it returns keeps the givens and the rules;
// - where a plain counter is quick (few empty cells, or it finishes within
//   its budget), the count up to the limit is the same, and so is a unique
//   solution;
// - every compiled path gives the same result.
#include <array>
#include <cstddef>
#include <cstdint>

#include "fuzz_check.h"
#include "solver/fast_solver.h"

namespace {

FUZZ_UNTRACED int HouseOf(int kind, int house, int k)
{
    return kind == 0 ? house * 9 + k : kind == 1 ? k * 9 + house : (house / 3 * 3 + k / 3) * 9 + house % 3 * 3 + k % 3;
}

// No value above 9, no digit twice in a house.
FUZZ_UNTRACED bool FollowsRules(const GridDigits& grid)
{
    for (const auto v : grid) {
        if (v > 9) return false;
    }
    for (int kind = 0; kind < 3; ++kind) {
        for (int house = 0; house < 9; ++house) {
            unsigned seen = 0;
            for (int k = 0; k < 9; ++k) {
                const unsigned v = grid[static_cast<std::size_t>(HouseOf(kind, house, k))];
                if (v == 0) continue;
                if ((seen >> v & 1) != 0) return false;
                seen |= 1u << v;
            }
        }
    }
    return true;
}

FUZZ_UNTRACED bool IsSolutionOf(const GridDigits& givens, const GridDigits& solution)
{
    for (std::size_t i = 0; i < 81; ++i) {
        if (solution[i] == 0 || (givens[i] != 0 && givens[i] != solution[i])) return false;
    }
    return FollowsRules(solution);
}

// A plain counter: the empty cell with the fewest digits first, digits
// ascending, up to `limit` solutions or `budget` placements (then -1).
struct Counter {
    GridDigits grid;
    int limit;
    long budget;
    int found = 0;
    GridDigits first{};

    FUZZ_UNTRACED unsigned Allowed(int cell) const
    {
        const int r = cell / 9, c = cell % 9, b = r / 3 * 3 + c / 3;
        unsigned used = 0;
        for (int k = 0; k < 9; ++k) {
            used |= 1u << grid[static_cast<std::size_t>(HouseOf(0, r, k))];
            used |= 1u << grid[static_cast<std::size_t>(HouseOf(1, c, k))];
            used |= 1u << grid[static_cast<std::size_t>(HouseOf(2, b, k))];
        }
        return 0x3FEu & ~used;
    }

    // False once the budget is spent.
    FUZZ_UNTRACED bool Count()
    {
        int best = -1, best_n = 10;
        unsigned best_allowed = 0;
        for (int cell = 0; cell < 81; ++cell) {
            if (grid[static_cast<std::size_t>(cell)] != 0) continue;
            const unsigned allowed = Allowed(cell);
            const int n = __builtin_popcount(allowed);
            if (n < best_n) {
                best = cell;
                best_n = n;
                best_allowed = allowed;
            }
        }
        if (best < 0) {
            if (found++ == 0) first = grid;
            return true;
        }
        for (int d = 1; d <= 9 && found < limit; ++d) {
            if ((best_allowed >> d & 1) == 0) continue;
            if (--budget < 0) return false;
            grid[static_cast<std::size_t>(best)] = static_cast<std::uint8_t>(d);
            const bool went_on = Count();
            grid[static_cast<std::size_t>(best)] = 0;
            if (!went_on) return false;
        }
        return true;
    }
};

FUZZ_UNTRACED bool Same(const FastResult& a, const FastResult& b)
{
    return a.verdict == b.verdict && a.count == b.count && a.solution == b.solution && a.guesses == b.guesses;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 81) return 0;
    GridDigits givens{};
    for (std::size_t i = 0; i < 81; ++i) {
        const unsigned byte = data[i];
        // Two in three empty, digits otherwise, and now and then a value
        // that is no digit.
        givens[i] = byte < 170   ? 0
                    : byte < 251 ? static_cast<std::uint8_t>((byte - 170) % 9 + 1)
                                 : static_cast<std::uint8_t>(byte);
    }
    const int limit = size > 81 ? 1 + data[81] % 4 : 2;

    const FastResult result = SolveFast(givens, limit);
    const bool valid = FollowsRules(givens);
    FUZZ_CHECK((result.verdict == Verdict::Invalid) == !valid);
    FUZZ_CHECK(result.count >= 0 && result.count <= limit);
    if (result.count > 0) {
        FUZZ_CHECK(IsSolutionOf(givens, result.solution));
    } else {
        FUZZ_CHECK(result.solution == GridDigits{});
    }
    if (valid) {
        const Verdict expected = result.count == 0   ? Verdict::NoSolution
                                 : result.count >= 2 ? Verdict::Multiple
                                 : limit == 1        ? Verdict::Solved
                                                     : Verdict::Unique;
        FUZZ_CHECK(result.verdict == expected);
        Counter counter{givens, limit, 20000};
        if (counter.Count()) {
            FUZZ_CHECK(result.count == counter.found);
            if (limit >= 2 && counter.found == 1) FUZZ_CHECK(result.solution == counter.first);
        }
    }
    for (const FastPath path : FastPaths) {
        if (FastPathSupported(path)) FUZZ_CHECK(Same(SolveFastOn(path, givens, limit), result));
    }
    return 0;
}
