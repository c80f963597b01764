// SPDX-License-Identifier: GPL-3.0-or-later
// The logic engine: the time of a rating (the whole solve path, without its
// texts) and of a hint (the steps up to the first placement, with texts) per
// puzzle over the collections of bench/puzzles, qqwing's by difficulty among
// them; the slowest single puzzles; and the generator's puzzles per second,
// level by level, on one thread.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "solver/logic_generator.h"
#include "solver/logic_solver.h"

namespace {

// Only the first 81 characters are read, so the caller must pass at least that many. '1' to '9'
// become 1 to 9, and any other character, such as '0' or '.', becomes 0 for an empty cell.
GridDigits Digits(std::string_view cells)
{
    GridDigits digits{};
    for (std::size_t i = 0; i < 81; ++i) {
        digits[i] = cells[i] >= '1' && cells[i] <= '9' ? static_cast<std::uint8_t>(cells[i] - '0') : 0;
    }
    return digits;
}

// The position in this list is the benchmark argument, so the order matters: BM_Hint runs on
// entries 0 to 3 and BM_RateOne takes the last entry.
constexpr const char* Collections[] = {"qqwing-simple", "qqwing-easy", "qqwing-intermediate",
                                       "qqwing-expert", "qqwing",      "minimal",
                                       "hard",          "rated",       "famous"};

// Each collection is read from its file on first use and kept for the whole process. The
// benchmarks call this before their timed loop, so reading is not measured. An empty vector means
// not loaded yet, so a file that yields no puzzles is opened again on each call.
const std::vector<GridDigits>& Collection(int which)
{
    static std::vector<GridDigits> collections[std::size(Collections)];
    std::vector<GridDigits>& puzzles = collections[which];
    if (puzzles.empty()) {
        std::ifstream in(std::string(VANTREL_BENCH_PUZZLES) + "/" + Collections[which] + ".txt");
        for (std::string line; std::getline(in, line);) {
            // The length check guards the 81 reads in Digits; text after the 81st character is
            // ignored.
            if (line.size() >= 81 && line[0] != '#') puzzles.push_back(Digits(line));
        }
    }
    return puzzles;
}

void BM_Rate(benchmark::State& state)
{
    const std::vector<GridDigits>& puzzles = Collection(static_cast<int>(state.range(0)));
    std::int64_t steps = 0;
    for (auto _ : state) {
        for (const GridDigits& puzzle : puzzles) {
            const Rating rating = Rate(puzzle);
            benchmark::DoNotOptimize(rating);
            steps += rating.steps;
        }
    }
    // Steps add up over all iterations, so they are divided by all ratings made: 3 iterations over
    // 100 puzzles give 300.
    const auto rated = static_cast<double>(state.iterations() * static_cast<std::int64_t>(puzzles.size()));
    state.SetLabel(Collections[state.range(0)]);
    state.counters["puzzles/s"] = benchmark::Counter(rated, benchmark::Counter::kIsRate);
    // The inverted rate is time per puzzle: 300 ratings in 0.6 s are 500 per second, inverted
    // 0.002 s.
    state.counters["us/puzzle"] = benchmark::Counter(rated, benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                                                     benchmark::Counter::kIs1000);
    state.counters["steps"] = benchmark::Counter(static_cast<double>(steps) / rated);
}

void BM_Hint(benchmark::State& state)
{
    const std::vector<GridDigits>& puzzles = Collection(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        for (const GridDigits& puzzle : puzzles) benchmark::DoNotOptimize(NextPlacement(puzzle));
    }
    const auto hinted = static_cast<double>(state.iterations() * static_cast<std::int64_t>(puzzles.size()));
    state.SetLabel(Collections[state.range(0)]);
    state.counters["us/puzzle"] = benchmark::Counter(hinted, benchmark::Counter::kIsRate | benchmark::Counter::kInvert,
                                                     benchmark::Counter::kIs1000);
}

// The famous hard puzzles one by one: the slowest ratings found.
void BM_RateOne(benchmark::State& state)
{
    // The index is unchecked, so the last collection needs at least five puzzles for the
    // registered arguments 0 to 4.
    const GridDigits puzzle =
        Collection(static_cast<int>(std::size(Collections)) - 1)[static_cast<std::size_t>(state.range(0))];
    int steps = 0;
    for (auto _ : state) {
        const Rating rating = Rate(puzzle);
        benchmark::DoNotOptimize(rating);
        // Overwritten, not summed: the counter shows the steps of a single rating.
        steps = rating.steps;
    }
    state.SetLabel("famous " + std::to_string(state.range(0) + 1));
    state.counters["steps"] = benchmark::Counter(steps);
}

void BM_Generate(benchmark::State& state)
{
    // A negative argument leaves the level open, which the label shows as "any".
    const std::optional<LogicLevel> level =
        state.range(0) < 0 ? std::nullopt : std::optional<LogicLevel>(static_cast<LogicLevel>(state.range(0)));
    const bool symmetric = state.range(1) != 0;
    std::uint64_t index = 0;
    // Every iteration takes a new index and so another seed input; afterwards the index equals the
    // number of calls made. It restarts at 0 in each run, which repeats the same sequence.
    for (auto _ : state) benchmark::DoNotOptimize(GeneratePuzzle(SeedOf(1, index++), level, symmetric));
    state.SetLabel(std::string(level ? LevelName(*level) : "any") + (symmetric ? " symmetric" : ""));
    state.counters["puzzles/s"] = benchmark::Counter(static_cast<double>(index), benchmark::Counter::kIsRate);
}

} // namespace

// DenseRange includes its upper bound, hence the minus one.
BENCHMARK(BM_Rate)
    ->Name("Rate")
    ->DenseRange(0, static_cast<int>(std::size(Collections)) - 1)
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Hint)->Name("Hint")->DenseRange(0, 3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RateOne)->Name("RateOne")->DenseRange(0, 4)->Unit(benchmark::kMillisecond);
// Six level arguments times two symmetry settings make twelve runs.
BENCHMARK(BM_Generate)
    ->Name("Generate")
    ->ArgsProduct({{-1, 0, 1, 2, 3, 4}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);
