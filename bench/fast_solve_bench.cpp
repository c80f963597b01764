// SPDX-License-Identifier: GPL-3.0-or-later
// The fast engine's time per puzzle, for a verdict (solutions counted up to
// two), on each compiled path: over the fixture collections of
// bench/puzzles (puzzles per second, guesses per puzzle), and on single
// grids that are worst cases of a kind (microseconds per verdict).
#include <benchmark/benchmark.h>

#include <fstream>
#include <span>
#include <string>
#include <vector>

#include "solver/fast_solver.h"

namespace {

GridDigits Digits(std::string_view cells)
{
    GridDigits digits{};
    for (std::size_t i = 0; i < 81; ++i) {
        digits[i] = cells[i] >= '1' && cells[i] <= '9' ? static_cast<std::uint8_t>(cells[i] - '0') : 0;
    }
    return digits;
}

constexpr const char* Collections[] = {"qqwing", "minimal", "fewest", "hard"};

const std::vector<GridDigits>& Collection(int which)
{
    static std::vector<GridDigits> collections[std::size(Collections)];
    std::vector<GridDigits>& puzzles = collections[which];
    if (puzzles.empty()) {
        std::ifstream in(std::string(VANTREL_BENCH_PUZZLES) + "/" + Collections[which] + ".txt");
        for (std::string line; std::getline(in, line);) {
            if (line.size() >= 81 && line[0] != '#') puzzles.push_back(Digits(line));
        }
    }
    return puzzles;
}

struct Grid {
    const char* name;
    const char* cells;
};

// The slowest verdicts of their kind found (bench/README figures): random
// sparse grids, unsolvable grids, the empty grid.
constexpr Grid Grids[] = {
    {"empty", "000000000000000000000000000000000000000000000000000000000000000000000000000000000"},
    // Seven givens, solutions found only after a long search below the first guesses.
    {"sparse-worst", "000009800000000004000700000000000000040000000000000000000000000800000006000000000"},
    {"sparse-second", "000000000004000000000000006000100090000040000003000000000000000000000000000000100"},
    // No solution: a box where a digit goes nowhere, found deep in any search by cells.
    {"no-solution-box", "000005080000601043000000000010500000000106000300000005530000061000000004000000000"},
    // The puzzle of hard.txt with most guesses.
    {"hard-most", "..6.3..2.2....7..39..6...7..4.7...1...1.2....38..........8.1....98...........59.4"},
};

void BM_Collection(benchmark::State& state)
{
    const auto path = static_cast<FastPath>(state.range(0));
    if (!FastPathSupported(path)) {
        state.SkipWithError("path not supported by this processor");
        return;
    }
    const std::vector<GridDigits>& puzzles = Collection(static_cast<int>(state.range(1)));
    std::uint64_t guesses = 0;
    for (auto _ : state) {
        for (const GridDigits& givens : puzzles) {
            const FastResult result = SolveFastOn(path, givens, 2);
            benchmark::DoNotOptimize(result);
            guesses += result.guesses;
        }
    }
    const auto solved = static_cast<double>(state.iterations() * puzzles.size());
    state.SetLabel(std::string(Collections[state.range(1)]) + (path == FastPath::Bmi2 ? " bmi2" : " baseline"));
    state.counters["puzzles/s"] = benchmark::Counter(solved, benchmark::Counter::kIsRate);
    state.counters["guesses"] = benchmark::Counter(static_cast<double>(guesses) / solved);
}

void BM_Verdict(benchmark::State& state)
{
    const Grid& grid = std::span(Grids)[static_cast<std::size_t>(state.range(0))];
    const GridDigits givens = Digits(grid.cells);
    std::uint64_t guesses = 0;
    for (auto _ : state) {
        const FastResult result = SolveFast(givens, 2);
        benchmark::DoNotOptimize(result);
        guesses = result.guesses;
    }
    state.SetLabel(grid.name);
    state.counters["guesses"] = benchmark::Counter(static_cast<double>(guesses));
}

} // namespace

BENCHMARK(BM_Collection)
    ->Name("Collection")
    ->ArgsProduct({{static_cast<int>(FastPath::Baseline), static_cast<int>(FastPath::Bmi2)}, {0, 1, 2, 3}})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Verdict)
    ->Name("Verdict")
    ->DenseRange(0, static_cast<int>(std::size(Grids)) - 1)
    ->Unit(benchmark::kMicrosecond);
