// SPDX-License-Identifier: GPL-3.0-or-later
// Makes collections of one-line puzzles with the fast engine, for the
// benchmarks and the fixtures:
//   puzzle_maker minimal N SEED   N minimal puzzles: a random solution grid,
//                                 then givens taken away in random order while
//                                 the solution stays unique (about 22 to 26
//                                 givens left, each one needed)
//   puzzle_maker hard N SEED      the N of 50 * N minimal puzzles that took the
//                                 engine most guesses
//   puzzle_maker fewest N SEED    the N of 50 * N minimal puzzles with the
//                                 fewest givens (20 to 22: nearest to the
//                                 17-clue puzzles one can make in minutes)
//   puzzle_maker rated N SEED     the N of 50 * N minimal puzzles with the
//                                 highest score of the logic engine
// The same arguments give the same puzzles.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "solver/fast_solver.h"
#include "solver/logic_solver.h"

namespace {

// A solution grid drawn at random: random digits in random cells, each kept
// while the puzzle still has a solution, until it has only one.
GridDigits RandomSolution(std::mt19937_64& random)
{
    for (;;) {
        GridDigits grid{};
        std::vector<int> cells(81);
        for (int i = 0; i < 81; ++i) cells[static_cast<std::size_t>(i)] = i;
        std::shuffle(cells.begin(), cells.end(), random);
        for (const int cell : cells) {
            const auto at = static_cast<std::size_t>(cell);
            for (int tries = 0; tries < 9; ++tries) {
                grid[at] = static_cast<std::uint8_t>(random() % 9 + 1);
                const FastResult result = SolveFast(grid, 2);
                if (result.verdict == Verdict::Unique) return result.solution;
                if (result.verdict == Verdict::Multiple) break;
                grid[at] = 0;
            }
        }
    }
}

GridDigits MinimalPuzzle(std::mt19937_64& random)
{
    GridDigits puzzle = RandomSolution(random);
    std::vector<int> cells(81);
    for (int i = 0; i < 81; ++i) cells[static_cast<std::size_t>(i)] = i;
    std::shuffle(cells.begin(), cells.end(), random);
    for (const int cell : cells) {
        const auto at = static_cast<std::size_t>(cell);
        const std::uint8_t digit = puzzle[at];
        puzzle[at] = 0;
        if (SolveFast(puzzle, 2).verdict != Verdict::Unique) puzzle[at] = digit;
    }
    return puzzle;
}

int Givens(const GridDigits& puzzle)
{
    return static_cast<int>(std::count_if(puzzle.begin(), puzzle.end(), [](std::uint8_t d) { return d != 0; }));
}

void Print(const GridDigits& puzzle)
{
    char line[83];
    for (int i = 0; i < 81; ++i)
        line[i] = puzzle[static_cast<std::size_t>(i)] == 0
                      ? '.'
                      : static_cast<char>('0' + puzzle[static_cast<std::size_t>(i)]);
    line[81] = '\n';
    line[82] = '\0';
    std::fputs(line, stdout);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: puzzle_maker minimal|hard|fewest|rated N SEED\n");
        return 2;
    }
    const std::string kind = argv[1];
    const long count = std::strtol(argv[2], nullptr, 10);
    std::mt19937_64 random(std::strtoull(argv[3], nullptr, 10));
    if (kind == "minimal") {
        for (long i = 0; i < count; ++i) Print(MinimalPuzzle(random));
        return 0;
    }
    if (kind != "hard" && kind != "fewest" && kind != "rated") {
        std::fprintf(stderr, "puzzle_maker: unknown kind %s\n", kind.c_str());
        return 2;
    }
    // Ranked by guesses (most first), by givens (fewest first) or by score
    // (highest first), ties in the order made.
    std::vector<std::pair<long long, GridDigits>> made;
    for (long i = 0; i < 50 * count; ++i) {
        const GridDigits puzzle = MinimalPuzzle(random);
        const long long rank = kind == "hard"    ? -static_cast<long long>(SolveFast(puzzle, 2).guesses)
                               : kind == "rated" ? -static_cast<long long>(Rate(puzzle).score)
                                                 : Givens(puzzle);
        made.emplace_back(rank, puzzle);
    }
    std::stable_sort(made.begin(), made.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (long i = 0; i < count && i < static_cast<long>(made.size()); ++i)
        Print(made[static_cast<std::size_t>(i)].second);
    return 0;
}
