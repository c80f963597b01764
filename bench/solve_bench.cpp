// SPDX-License-Identifier: GPL-3.0-or-later
// The search on grids that are heavy for a row-major backtracking search,
// reported as placements per second: today's search (Search) and the one it
// replaced (Baseline, bench/baseline_search.cpp) side by side on each grid.
#include <benchmark/benchmark.h>

#include <span>
#include <string>

#include "baseline_search.h"
#include "solver/sudoku.h"

namespace {

struct Puzzle {
    const char* name;
    const char* rows;
};

// The heaviest of 3,000 random puzzles of 20 to 26 givens for this search
// (tens of millions of placements), a typical one, the empty grid, the
// endless no-solution grid below with one given more (no solution either),
// and two grids whose first box has a digit that can go nowhere (a 3, a 5):
// the search completes the rows above the box's last empty cell again and
// again, and that cell's row ends at once or after one digit, the hardest
// case for a search that works a row at a time.
constexpr Puzzle Puzzles[] = {
    {"empty", "000000000000000000000000000000000000000000000000000000000000000000000000000000000"},
    {"typical", "400000500000000000005000006150024700000000240800000050500240609006007002084060070"},
    {"heavy-27M", "010730000020890000000002000000000000000620000000000260000410006062903000000056093"},
    {"heavy-31M", "070000000060097000000026000807002000000781000000003080002800000000260000390070500"},
    {"heavy-66M", "000070000007010000000000000000003816000020004070100050000000620000006700605000109"},
    {"heavy-276M", "000005080000601043000000020010500000000106000300000005530000061000000004000000000"},
    {"pigeonhole-10M", "000000300000300000270000000003000000000000000000000000000000000000000000000000000"},
    {"pigeonhole-93M", "000000500000050000006000000000000000500000000000000000050000000000000000000000000"},
};

// Searches of billions of placements, measured over their first five
// seconds: one with no solution, one with several that a row-major search
// reaches late.
constexpr Puzzle EndlessPuzzles[] = {
    {"no-solution", "000005080000601043000000000010500000000106000300000005530000061000000004000000000"},
    {"several", "001000000200000000003000000400000005005000600600000040007103000800000000009020000"},
};

using SearchFunction = SearchEnd (*)(TSudoku&, const SearchControl&);

SearchEnd Search(TSudoku& model, const SearchControl& control)
{
    return model.Search(control);
}

template <SearchFunction search, const auto& puzzles, int seconds> void BM_Search(benchmark::State& state)
{
    const Puzzle& puzzle = std::span(puzzles)[state.range(0)];
    TSudoku givens;
    const std::string_view cells(puzzle.rows);
    for (int i = 0; i < 81; ++i) {
        if (cells[i] != '0' && !givens.SetCell(i % 9, i / 9, cells[i] - '0')) {
            state.SkipWithError("bad puzzle");
            return;
        }
    }
    std::int64_t placements = 0;
    for (auto _ : state) {
        TSudoku model = givens;
        benchmark::DoNotOptimize(search(model, {nullptr, seconds}));
        placements += model.SetCount;
    }
    state.SetLabel(puzzle.name);
    state.counters["placements"] = benchmark::Counter(static_cast<double>(placements) / state.iterations());
    state.counters["placements/s"] = benchmark::Counter(static_cast<double>(placements), benchmark::Counter::kIsRate);
}

constexpr int Last(std::span<const Puzzle> puzzles)
{
    return static_cast<int>(puzzles.size()) - 1;
}

} // namespace

BENCHMARK(BM_Search<Search, Puzzles, 0>)->Name("Search")->DenseRange(0, Last(Puzzles))->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Search<BaselineSearch, Puzzles, 0>)
    ->Name("Baseline")
    ->DenseRange(0, Last(Puzzles))
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Search<Search, EndlessPuzzles, 5>)
    ->Name("Search/5s")
    ->DenseRange(0, Last(EndlessPuzzles))
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
BENCHMARK(BM_Search<BaselineSearch, EndlessPuzzles, 5>)
    ->Name("Baseline/5s")
    ->DenseRange(0, Last(EndlessPuzzles))
    ->Iterations(1)
    ->Unit(benchmark::kSecond);
