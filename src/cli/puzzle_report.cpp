// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/puzzle_report.h"

#include <optional>
#include <string>

#include "solver/elapsed_text.h"
#include "solver/fast_solver.h"
#include "solver/grid_text.h"
#include "solver/logic_solver.h"
#include "solver/puzzle_text.h"
#include "solver/sudoku.h"

namespace cli {

namespace {

// Puts the input's puzzle into the model; empty when it is one, else why not.
std::optional<std::string> Place(const PuzzleInput& input, TSudoku& model)
{
    // A grid file is read straight into the model. The other kinds are first read as digits and
    // then placed, and the placing can still refuse digits that were read well.
    if (input.kind == PuzzleInput::Kind::GridFile) {
        GridFault fault;
        if (ReadGrid(input.text, model, {}, &fault)) return std::nullopt;
        return "not a valid grid file: " + DescribeGridFault(fault);
    }
    const PuzzleText puzzle =
        input.kind == PuzzleInput::Kind::Line ? ReadPuzzleLine(input.text) : ReadPuzzleText(input.text);
    if (!puzzle.ok) return "not a valid puzzle: " + puzzle.reason;
    if (!PlacePuzzle(puzzle.digits, model)) return std::string("not a valid puzzle");
    return std::nullopt;
}

// Appends the report of a puzzle; false when the search was stopped by a
// signal: such a run prints nothing more.
bool SolveOne(const PuzzleInput& input, const SolveOptions& options, const std::atomic<bool>& stop, SolveReport& report)
{
    const char* name = input.name.c_str();
    if (input.kind == PuzzleInput::Kind::Failed) {
        std::string err;
        Append(err, "vantrel-solve: %s: %s\n", name, input.error.c_str());
        // The offset is the length of the output so far. With 120 bytes already there, the message
        // is printed after byte 120, between the reports before and after it.
        report.err.emplace_back(report.out.size(), std::move(err));
        report.all_solved = false;
        return true;
    }

    TSudoku model;
    if (const std::optional<std::string> fault = Place(input, model)) {
        AppendInvalid(report, name, *fault, options);
        return true;
    }
    // Taken before the search, which fills the model; the rating needs the puzzle as it was given.
    const GridDigits givens = DigitsOf(model);

    // Two solutions are enough to tell a unique one from several, so the search need not count
    // further.
    const SearchEnd end = model.Search({&stop, options.timeout, options.count ? 2 : 1});
    // The search stops for a signal or at its timeout, and the flag tells which. A timeout still
    // gets a report.
    if (end == SearchEnd::Stopped && stop.load()) {
        return false;
    }
    const bool solved = end == SearchEnd::Solved;
    // The report may hold a whole batch, so one unsolved puzzle keeps the result false whatever
    // follows.
    report.all_solved = report.all_solved && solved;
    const auto placements = static_cast<long long>(model.SetCount);
    const std::string digits = DigitString(DigitsOf(model));
    // The count is known unless the search was stopped.
    const bool counted = options.count && end != SearchEnd::Stopped;
    if (options.tsv) {
        const char* status = end == SearchEnd::Solved ? "solved" : end == SearchEnd::Stopped ? "timeout" : "unsolvable";
        Append(report.out, "%s\tvalid\t%s\t%lld\t%.9Lf\t%s", name, status, placements, model.ElapsedTime,
               solved ? digits.c_str() : "-");
        if (options.count) {
            // The temporary string lives until the end of the statement, so its pointer holds for
            // the whole call.
            Append(report.out, "\t%s", counted ? std::to_string(model.Solutions).c_str() : "-");
        }
        if (options.rate) AppendRating(report.out, Rate(givens), options);
        report.out += '\n';
        return true;
    }

    Append(report.out, "%s\n", name);
    if (end == SearchEnd::Solved) {
        for (int r = 0; r < 9; ++r) {
            // Each row is 9 characters out of the 81: row 2 starts at offset 18.
            Append(report.out, "%.9s\n", digits.c_str() + r * 9);
        }
    } else if (end == SearchEnd::Stopped) {
        Append(report.out, "search stopped after %lld placements (timeout)\n", placements);
    } else {
        Append(report.out, "the grid cannot be resolved: no completion exists\n");
    }
    if (counted) {
        Append(report.out, "Solutions : %s\n",
               model.Solutions >= 2 ? "2 or more" : std::to_string(model.Solutions).c_str());
    }
    if (options.rate) AppendRating(report.out, Rate(givens), options);
    Append(report.out, "SetValues count : %lld\n", placements);
    if (const auto elapsed = FormatElapsed(model.ElapsedTime)) {
        Append(report.out, "Processing time : %s\n", elapsed->c_str());
    }
    return true;
}

// The first 81 cells of a collection's line as ReadPuzzleLine takes them;
// the number of cells read.
int ReadLineCells(const std::string& line, GridDigits& digits)
{
    // Characters that are no cell are passed over, so "1.3|0" gives the cells 1, 0, 3, 0 and a
    // count of 4.
    int cells = 0;
    for (const char ch : line) {
        if (ch >= '1' && ch <= '9') {
            digits[static_cast<std::size_t>(cells++)] = static_cast<std::uint8_t>(ch - '0');
        } else if (ch == '.' || ch == '0') {
            digits[static_cast<std::size_t>(cells++)] = 0;
        } else {
            continue;
        }
        // The digits have room for 81 cells; going on would write past them. What follows on the
        // line is ignored.
        if (cells == 81) break;
    }
    return cells;
}

// The puzzle's report from the fast engine: the own search's outputs, with
// its guesses in place of the placements.
bool SolveOneFast(const PuzzleInput& input, const SolveOptions& options, const std::atomic<bool>& stop,
                  SolveReport& report)
{
    const char* name = input.name.c_str();
    // SolveOne deals with a failed input before it sets up a model, so nothing is searched here.
    if (input.kind == PuzzleInput::Kind::Failed) return SolveOne(input, options, stop, report);

    GridDigits givens{};
    bool valid = true;
    if (input.kind == PuzzleInput::Kind::Line) {
        // The line is read here, the rules left to the engine; the reason
        // of a line that is no puzzle comes from the reader of every line.
        valid = ReadLineCells(input.text, givens) == 81;
    } else {
        // The model only checks the file and gives its digits; the fast engine does the solving.
        TSudoku model;
        if (const std::optional<std::string> fault = Place(input, model)) {
            AppendInvalid(report, name, *fault, options);
            return true;
        }
        givens = DigitsOf(model);
    }
    const FastControl control{&stop, options.timeout};
    // Only the solving is timed, neither the reading before it nor the rating after it.
    const long double started = PreciseTime();
    // A line with fewer than 81 cells is not given to the engine.
    const FastResult result = valid ? SolveFast(givens, options.count ? 2 : 1, &control) : FastResult{};
    const long double elapsed = PreciseTime() - started;
    if (result.verdict == Verdict::Invalid) {
        // The line is read a second time for the reason alone, a cost that valid lines are spared.
        AppendInvalid(report, name, "not a valid puzzle: " + ReadPuzzleLine(input.text).reason, options);
        return true;
    }
    const bool stopped = result.verdict == Verdict::Stopped;
    // As in SolveOne, a stop by signal drops the report, and a timeout goes on to be printed.
    if (stopped && stop.load()) return false;
    // More than one solution counts as solved too; the first one found is enough.
    const bool solved = !stopped && result.count > 0;
    report.all_solved = report.all_solved && solved;
    std::string& out = report.out;
    if (options.tsv) {
        out.append(input.name);
        out.append(solved ? "\tvalid\tsolved\t" : stopped ? "\tvalid\ttimeout\t" : "\tvalid\tunsolvable\t");
        AppendNumber(out, result.guesses);
        out += '\t';
        AppendSeconds(out, elapsed);
        out += '\t';
        if (solved) {
            // Written straight into the report, with no string made for each puzzle.
            for (const auto d : result.solution) out += static_cast<char>('0' + d);
        } else {
            out += '-';
        }
        if (options.count) {
            out += '\t';
            // One digit is enough, as the engine was asked for at most 2 solutions. After a
            // timeout the count is not final, hence the dash.
            out += stopped ? '-' : static_cast<char>('0' + result.count);
        }
        if (options.rate) AppendRating(out, Rate(givens), options);
        out += '\n';
        return true;
    }
    out.append(input.name).append("\n");
    if (solved) {
        for (int r = 0; r < 9; ++r) {
            // The cells are stored row after row: row 4, column 2 is cell 38.
            for (int c = 0; c < 9; ++c)
                out += static_cast<char>('0' + result.solution[static_cast<std::size_t>(r * 9 + c)]);
            out += '\n';
        }
    } else if (stopped) {
        out.append("search stopped after ");
        AppendNumber(out, result.guesses);
        out.append(" guesses (timeout)\n");
    } else {
        out.append("the grid cannot be resolved: no completion exists\n");
    }
    if (options.count && !stopped) {
        out.append(result.count >= 2   ? "Solutions : 2 or more\n"
                   : result.count == 1 ? "Solutions : 1\n"
                                       : "Solutions : 0\n");
    }
    if (options.rate) AppendRating(out, Rate(givens), options);
    out.append("Guesses : ");
    AppendNumber(out, result.guesses);
    out += '\n';
    // The line is left out when there is no text for the time.
    if (const auto text = FormatElapsed(elapsed)) {
        out.append("Processing time : ").append(*text).append("\n");
    }
    return true;
}

// The puzzle's logical solve with --explain, or its first step with --hint:
// its name, then a line per step, or one line saying why there is none.
void ExplainOne(const PuzzleInput& input, const SolveOptions& options, const std::atomic<bool>& stop,
                SolveReport& report)
{
    const char* name = input.name.c_str();
    if (input.kind == PuzzleInput::Kind::Failed) {
        // The result can be ignored, as SolveOne returns true for each failed input.
        SolveOne(input, options, stop, report);
        return;
    }
    TSudoku model;
    if (const std::optional<std::string> fault = Place(input, model)) {
        AppendInvalid(report, name, *fault, options);
        return;
    }
    const GridDigits givens = DigitsOf(model);
    // Neither call is given the stop flag or the timeout, so both run to their end.
    const LogicSolve solve = options.hint ? NextStep(givens) : SolvePath(givens);
    std::string& out = report.out;
    out.append(input.name).append("\n");
    // Steps are listed only for a grid with exactly one solution. Any other verdict marks the
    // report as not solved, and nothing follows its line, not even a rating.
    if (solve.verdict != Verdict::Unique) {
        report.all_solved = false;
        out.append(solve.verdict == Verdict::Multiple ? "the grid has more than one solution\n"
                                                      : "the grid has no solution\n");
        return;
    }
    if (solve.steps.empty()) out.append("the grid is full\n");
    for (std::size_t i = 0; i < solve.steps.size(); ++i) {
        // Steps are numbered from 1, the index from 0.
        out.append(StepLine(static_cast<int>(i + 1), solve.steps[i])).append("\n");
    }
    // A hint holds no more than the next step, so the rating needs a solve of its own; the full
    // path already has every step to rate.
    if (options.rate) AppendRating(out, options.hint ? Rate(givens) : RatingOf(solve), options);
}

} // namespace

// Chooses the engine for one input and appends to the report. An explanation or a hint goes before
// --fast, and it returns true in each case, as the logical solve is not stopped midway. False
// comes only from the two searches, when the stop flag ended them; the worker then leaves without
// handing over its batch, including the reports already in it.
bool ReportPuzzle(const PuzzleInput& input, const SolveOptions& options, const std::atomic<bool>& stop,
                  SolveReport& report)
{
    if (options.explain || options.hint) {
        ExplainOne(input, options, stop, report);
        return true;
    }
    return options.fast ? SolveOneFast(input, options, stop, report) : SolveOne(input, options, stop, report);
}

} // namespace cli
