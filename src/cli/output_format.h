// SPDX-License-Identifier: GPL-3.0-or-later
// The pieces of vantrel-solve's reports: the texts of numbers and times as
// its formats write them, the report of an input that is no puzzle and the
// logic engine's rating.
#pragma once

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

#include "cli/solve_options.h"
#include "solver/grid_text.h"
#include "solver/logic_solver.h"

namespace cli {

// What a batch of puzzles gives: the text for standard output, and for
// standard error the texts printed before the output's byte at their
// offset; printed in its turn.
struct SolveReport {
    std::string out;
    std::vector<std::pair<std::size_t, std::string>> err;
    bool all_solved = true;
};

// Appends what printf would print.
[[gnu::format(printf, 2, 3)]] void Append(std::string& text, const char* format, ...);

void AppendNumber(std::string& text, unsigned long long number);

// The seconds as printf's "%.9Lf" writes them.
void AppendSeconds(std::string& text, long double seconds);

// The digits, '0' for an empty cell, with no line break.
std::string DigitString(const GridDigits& digits);

// The report of an input that is no puzzle: its name and the fault, or with
// --tsv its line of fields, each '-'.
void AppendInvalid(SolveReport& report, const char* name, const std::string& fault, const SolveOptions& options);

// The logic engine's rating of the givens: with --tsv three fields, each
// after a tab; otherwise a line.
void AppendRating(std::string& out, const Rating& rating, const SolveOptions& options);

} // namespace cli
