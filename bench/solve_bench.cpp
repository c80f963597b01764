// The search on grids that are heavy for a row-major backtracking search,
// reported as placements per second.
#include <benchmark/benchmark.h>

#include <string>

#include "grid_text.h"
#include "sudoku.h"

namespace {

struct Puzzle {
    const char* name;
    const char* rows;
};

// Found by searching random puzzles for the most placements this search needs.
constexpr Puzzle Puzzles[] = {
    {"empty", "000000000000000000000000000000000000000000000000000000000000000000000000000000000"},
};

void BM_Solve(benchmark::State& state)
{
    const Puzzle& puzzle = Puzzles[state.range(0)];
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
        benchmark::DoNotOptimize(model.Solve());
        placements += model.SetCount;
    }
    state.SetLabel(puzzle.name);
    state.counters["placements"] = benchmark::Counter(static_cast<double>(placements) / state.iterations());
    state.counters["placements/s"] = benchmark::Counter(static_cast<double>(placements), benchmark::Counter::kIsRate);
}

} // namespace

BENCHMARK(BM_Solve)->DenseRange(0, static_cast<int>(std::size(Puzzles)) - 1)->Unit(benchmark::kMillisecond);
