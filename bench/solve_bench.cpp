// SPDX-License-Identifier: GPL-3.0-or-later
// The search on grids that are heavy for a row-major backtracking search,
// reported as placements per second: today's search (Search) and the one it
// replaced (Baseline, bench/baseline_search.cpp) side by side on each grid.
#include <benchmark/benchmark.h>

#include <string>

#include "baseline_search.h"
#include "solver/sudoku.h"

namespace {

struct Puzzle {
    const char* name;
    const char* rows;
};

// The heaviest of 3,000 random puzzles of 20 to 26 givens for this search
// (tens of millions of placements), a typical one, the empty grid, and
// puzzles of qqwing's that need hundreds of millions.
constexpr Puzzle Puzzles[] = {
    {"empty", "000000000000000000000000000000000000000000000000000000000000000000000000000000000"},
    {"typical", "400000500000000000005000006150024700000000240800000050500240609006007002084060070"},
    {"heavy-27M", "010730000020890000000002000000000000000620000000000260000410006062903000000056093"},
    {"heavy-31M", "070000000060097000000026000807002000000781000000003080002800000000260000390070500"},
    {"heavy-66M", "000070000007010000000000000000003816000020004070100050000000620000006700605000109"},
};

bool Load(const Puzzle& puzzle, TSudoku& givens)
{
    const std::string_view cells(puzzle.rows);
    for (int i = 0; i < 81; ++i) {
        if (cells[i] != '0' && !givens.SetCell(i % 9, i / 9, cells[i] - '0')) return false;
    }
    return true;
}

template <SearchEnd (*search)(TSudoku&)> void BM_Search(benchmark::State& state)
{
    const Puzzle& puzzle = Puzzles[state.range(0)];
    TSudoku givens;
    if (!Load(puzzle, givens)) {
        state.SkipWithError("bad puzzle");
        return;
    }
    std::int64_t placements = 0;
    for (auto _ : state) {
        TSudoku model = givens;
        benchmark::DoNotOptimize(search(model));
        placements += model.SetCount;
    }
    state.SetLabel(puzzle.name);
    state.counters["placements"] = benchmark::Counter(static_cast<double>(placements) / state.iterations());
    state.counters["placements/s"] = benchmark::Counter(static_cast<double>(placements), benchmark::Counter::kIsRate);
}

SearchEnd Search(TSudoku& model)
{
    return model.Search({});
}

SearchEnd Baseline(TSudoku& model)
{
    return BaselineSearch(model, {});
}

void EachPuzzle(benchmark::internal::Benchmark* bench)
{
    bench->DenseRange(0, static_cast<int>(std::size(Puzzles)) - 1)->Unit(benchmark::kMillisecond);
}

} // namespace

BENCHMARK(BM_Search<Search>)->Name("Search")->Apply(EachPuzzle);
BENCHMARK(BM_Search<Baseline>)->Name("Baseline")->Apply(EachPuzzle);
