// SPDX-License-Identifier: GPL-3.0-or-later
// vantrel-solve: solves puzzles with the program's own model and search, or
// with --fast with the fast engine. Several puzzles are solved at once, one
// model per worker thread; the results are printed in the order of the
// puzzles, each as soon as those before it are. A collection (--lines) is
// read as it is solved, a line at a time, so that its size does not matter:
// only so many puzzles are between their reading and their printing at any
// time. With --fast a worker takes a collection's puzzles a batch at a time
// and formats their reports into one buffer, printed with one write: at
// hundreds of thousands of puzzles a second the handing over would cost more
// than the solving. With --rate each report adds the logic engine's rating;
// --explain and --hint print the engine's steps in place of the report; and
// --generate makes puzzles in place of reading them, spread over the
// workers and printed in their order.
#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <pthread.h>
#include <random>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

#include "platform/version_text.h"
#include "solver/elapsed_text.h"
#include "solver/fast_solver.h"
#include "solver/grid_file.h"
#include "solver/grid_text.h"
#include "solver/logic_generator.h"
#include "solver/logic_solver.h"
#include "solver/puzzle_text.h"
#include "solver/sudoku.h"

namespace {

constexpr const char* Usage =
    "usage: vantrel-solve [OPTION]... FILE...   ('-' reads standard input)\n"
    "  --tsv              one tab-separated line per puzzle\n"
    "  --lines            a puzzle a line: its first 81 cells ('.' or '0' empty); '#' and '%' lines skipped\n"
    "  --count            count the solutions up to two: 0, 1 or 2 (two or more)\n"
    "  --fast             solve with the fast engine: its guesses in place of the placements\n"
    "  --rate             add the rating: 'Level : Hard (1240), hardest: X-Wing'; with --tsv the\n"
    "                     fields level, score and hardest technique (7 to 9, 8 to 10 with --count)\n"
    "  --explain          print the whole logical solve in place of the report, a step a line:\n"
    "                     STEP<TAB>TECHNIQUE<TAB>PLACED<TAB>ELIMINATED<TAB>TEXT (r1c2=5, r3c4<>7)\n"
    "  --hint             print the first step of the logical solve only, as --explain does\n"
    "  --generate N       make N puzzles, one line of 81 each ('.' empty), each with one solution\n"
    "                     and minimal, in place of reading files\n"
    "  --level LEVEL      with --generate, puzzles of LEVEL: easy, medium, hard, unfair or extreme\n"
    "  --seed S           with --generate, the seed (0 to 2^64-1): the same seed, the same puzzles\n"
    "  --symmetric        with --generate, givens symmetric about the centre\n"
    "  --timeout SECONDS  stop the search of a puzzle after SECONDS (a decimal number, e.g. 0.5);\n"
    "                     with --generate, stop making puzzles after SECONDS\n"
    "  -j N               solve (or make) up to N puzzles at once (default: one per processor)\n"
    "  -h, --help         print this help and exit\n"
    "  --version          print the version and exit\n"
    "  --                 every argument after it is a file\n"
    "A file is nine lines of nine digits, '0' for an empty cell; a file ending in .sdk or .ss\n"
    "(any case) holds one puzzle as other programs write it, frames and comments allowed.\n"
    "Levels: easy (singles), medium (locked candidates, pairs, triples), hard (quads, fish,\n"
    "wings, colouring, unique rectangles), unfair (chains, ALS), extreme (trial).";

struct Options {
    bool tsv = false;
    bool lines = false;
    bool count = false;
    bool fast = false;
    bool rate = false;
    bool explain = false;
    bool hint = false;
    std::uint64_t generate = 0;      // puzzles to make; 0: none, the files are read
    std::optional<LogicLevel> level; // of the puzzles made; none: any
    std::optional<std::uint64_t> seed;
    bool symmetric = false;
    long double timeout = 0; // 0: none
    unsigned jobs = 0;       // 0: one per processor
    std::vector<std::string> files;
};

// Puzzles read but not yet printed, at most: a few thousand short reports,
// so that a slow puzzle does not keep the other workers idle for long.
std::size_t Window(unsigned jobs)
{
    return std::max<std::size_t>(4096, std::size_t{16} * jobs);
}

// With --fast, the puzzles of a collection a worker takes at once: a few
// milliseconds of solving, against a microsecond of handing over.
constexpr std::size_t FastBatch = 1024;

// Batches read but not yet printed, at most, with --fast --lines: enough for
// every worker to have a few in hand, a few MiB of reports in all.
std::size_t FastWindow(unsigned jobs)
{
    return std::max<std::size_t>(8, std::size_t{4} * jobs);
}

// Of a longer line of a collection only this much is kept: far more than the
// 81 cells of a puzzle with any spacing between them.
constexpr std::size_t LineKeptBytes = PuzzleTextMaxBytes;

// One puzzle to solve: a file of its own, a line of a collection, or a file
// that could not be read.
struct Task {
    enum class Kind { GridFile, PuzzleFile, Line, Failed } kind = Kind::GridFile;
    std::string name; // FILE, or FILE:LINE for a line
    std::string text; // the file's text once read, or the line
    std::string error;
    bool unread = false; // a named file, for the worker to read
};

// What a batch of puzzles gives: the text for standard output, and for
// standard error the texts printed before the output's byte at their
// offset; printed in its turn.
struct Report {
    std::string out;
    std::vector<std::pair<std::size_t, std::string>> err;
    bool all_solved = true;
};

// Other programs' puzzle files, read leniently; every other name is a grid
// file of our own.
bool IsForeignPuzzleFile(const std::string& path)
{
    const std::string name = path.substr(path.rfind('/') + 1);
    const auto ends_with = [&](std::string_view suffix) {
        return name.size() >= suffix.size() &&
               std::equal(suffix.rbegin(), suffix.rend(), name.rbegin(),
                          [](char a, char b) { return a == std::tolower(static_cast<unsigned char>(b)); });
    };
    return ends_with(".sdk") || ends_with(".ss");
}

// A collection read a line at a time through a fixed buffer. Lines end at LF,
// CR LF or a lone CR; of a longer line only the first LineKeptBytes are kept,
// the rest is read and dropped.
class LineReader {
public:
    enum class Got { Line, End, Error };

    // False with errno set when the file cannot be read; '-' is standard input.
    bool Open(const std::string& path)
    {
        Close();
        if (path == "-") {
            fd_ = STDIN_FILENO;
        } else {
            fd_ = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
            if (fd_ < 0) return false;
            owned_ = true;
        }
        struct stat info { };
        if (fstat(fd_, &info) == 0) {
            if (owned_ && S_ISDIR(info.st_mode)) {
                Close();
                errno = EISDIR;
                return false;
            }
            regular_ = S_ISREG(info.st_mode);
        }
        return true;
    }

    void Close()
    {
        if (owned_) close(fd_);
        fd_ = -1;
        owned_ = false;
        begin_ = end_ = 0;
        after_cr_ = at_end_ = regular_ = false;
        line_ = 0;
    }

    bool IsOpen() const { return fd_ >= 0; }

    // Whether Next can go on without waiting for a writer: the bytes of a
    // file are all there, those of a pipe or a terminal only when read.
    bool Ready() const { return regular_ || at_end_ || begin_ < end_; }

    // The number of the line Next gave last, from 1.
    std::size_t LineNumber() const { return line_; }

    // On Error, errno tells why.
    Got Next(std::string& line)
    {
        line.clear();
        bool started = false;
        for (;;) {
            if (begin_ == end_) {
                if (at_end_) break;
                const ssize_t got = read(fd_, buffer_.get(), BufferBytes);
                if (got < 0) {
                    if (errno == EINTR) continue;
                    return Got::Error;
                }
                if (got == 0) {
                    at_end_ = true;
                    break;
                }
                begin_ = 0;
                end_ = static_cast<std::size_t>(got);
            }
            const char* data = buffer_.get();
            if (after_cr_) {
                after_cr_ = false;
                if (data[begin_] == '\n') {
                    ++begin_;
                    continue;
                }
            }
            started = true;
            const char* stop =
                std::find_if(data + begin_, data + end_, [](char ch) { return ch == '\n' || ch == '\r'; });
            const auto length = static_cast<std::size_t>(stop - (data + begin_));
            line.append(data + begin_, std::min(length, LineKeptBytes - std::min(line.size(), LineKeptBytes)));
            begin_ += length;
            if (begin_ < end_) {
                after_cr_ = data[begin_] == '\r';
                ++begin_;
                ++line_;
                return Got::Line;
            }
        }
        if (!started) return Got::End;
        ++line_;
        return Got::Line;
    }

private:
    static constexpr std::size_t BufferBytes = 64 * 1024;
    std::unique_ptr<char[]> buffer_ = std::make_unique<char[]>(BufferBytes);
    int fd_ = -1;
    bool owned_ = false;
    std::size_t begin_ = 0, end_ = 0; // the bytes of the buffer not yet taken
    bool after_cr_ = false;           // an LF next is the end of the same line
    bool at_end_ = false;
    bool regular_ = false; // a file, not a pipe or a terminal
    std::size_t line_ = 0;
};

void AppendNumber(std::string& text, unsigned long long number)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    text.append(digits, end);
}

bool IsBlank(char ch)
{
    return ch == ' ' || ch == '\t';
}

// An empty or blank line, or a comment (`#` or `%` first): no puzzle.
bool IsSkipped(const std::string& line)
{
    const auto first = std::find_if_not(line.begin(), line.end(), IsBlank);
    return first == line.end() || *first == '#' || *first == '%';
}

// The puzzles to solve, in their order: the files one after the other, or
// with --lines the lines of each. Used by one thread at a time.
class TaskSource {
public:
    explicit TaskSource(const Options& options) : options_(options) { }

    // The next puzzle into `task`, false at the end. Standard input and the
    // lines of a collection are read here, in order; a named file of its own
    // is left for the worker to read. The task's strings keep their storage.
    bool Next(Task& task)
    {
        if (!options_.lines) {
            if (file_ == options_.files.size()) return false;
            const std::string& path = options_.files[file_++];
            if (path == "-") {
                task = Task{Task::Kind::GridFile, path, {}, {}};
                Take(task, ReadGridText(STDIN_FILENO));
                return true;
            }
            task = Task{IsForeignPuzzleFile(path) ? Task::Kind::PuzzleFile : Task::Kind::GridFile, path, {}, {}, true};
            return true;
        }
        for (;;) {
            if (!reader_.IsOpen()) {
                if (file_ == options_.files.size()) return false;
                path_ = options_.files[file_++];
                if (!reader_.Open(path_)) {
                    task = Task{Task::Kind::Failed, path_, {}, std::strerror(errno)};
                    return true;
                }
            }
            switch (reader_.Next(task.text)) {
            case LineReader::Got::End: reader_.Close(); continue;
            case LineReader::Got::Error: {
                const int error = errno;
                const std::size_t number = reader_.LineNumber() + 1;
                reader_.Close();
                task = Task{Task::Kind::Failed, path_ + ":" + std::to_string(number), {}, std::strerror(error)};
                return true;
            }
            case LineReader::Got::Line:
                // A byte-order mark of an editor is no part of the first line.
                if (reader_.LineNumber() == 1 && task.text.starts_with("\xEF\xBB\xBF")) task.text.erase(0, 3);
                if (IsSkipped(task.text)) continue;
                task.kind = Task::Kind::Line;
                task.name.assign(path_).append(":");
                AppendNumber(task.name, reader_.LineNumber());
                task.error.clear();
                task.unread = false;
                return true;
            }
        }
    }

    // Whether the next puzzle can be taken without waiting for a writer: a
    // batch taken from a pipe ends with what has come, so that its puzzles
    // are solved and printed without waiting for the next ones.
    bool Ready() const { return !options_.lines || !reader_.IsOpen() || reader_.Ready(); }

    // Reads the file of a task that the source left to the worker.
    static void Read(Task& task)
    {
        if (!task.unread) return;
        task.unread = false;
        Take(task, task.kind == Task::Kind::PuzzleFile ? ReadGridFileText(task.name, 1000, PuzzleTextBound)
                                                       : ReadGridFileText(task.name));
    }

private:
    static void Take(Task& task, GridFileText file)
    {
        if (!file.ok) {
            task.kind = Task::Kind::Failed;
            task.error = std::move(file.error);
            return;
        }
        task.text = std::move(file.text);
    }

    const Options& options_;
    std::size_t file_ = 0; // the next file to take
    LineReader reader_;    // the collection being read, with --lines
    std::string path_;     // its name
};

// Everything the worker threads, the printing thread and the signal thread
// share. It lives as long as the process: the signal thread waits on it to
// the very end and is never joined.
struct Shared {
    std::atomic<bool> stop{false}; // every search looks at it

    std::mutex take_mutex;   // the source, and the numbering of its puzzles
    std::size_t taken = 0;   // batches numbered so far
    std::size_t puzzles = 0; // puzzles taken so far

    std::mutex report_mutex;
    std::condition_variable changed;           // a report in or out, the end of the puzzles, a signal
    std::deque<std::optional<Report>> pending; // of the batches printed, printed + 1...
    std::size_t printed = 0;
    std::size_t total = std::numeric_limits<std::size_t>::max(); // known once the source has ended
    int signal = 0;                                              // the signal that ended the run, 0 while none has
};

Shared& State()
{
    static Shared& shared = *new Shared;
    return shared;
}

[[gnu::format(printf, 2, 3)]] void Append(std::string& text, const char* format, ...)
{
    char buffer[256];
    va_list args;
    va_start(args, format);
    const int length = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (length < 0) {
        return;
    }
    if (static_cast<std::size_t>(length) < sizeof buffer) {
        text.append(buffer, static_cast<std::size_t>(length));
        return;
    }
    std::string long_text(static_cast<std::size_t>(length) + 1, '\0');
    va_start(args, format);
    std::vsnprintf(long_text.data(), long_text.size(), format, args);
    va_end(args);
    text.append(long_text.data(), static_cast<std::size_t>(length));
}

std::string DigitString(const GridDigits& digits)
{
    std::string text;
    for (const auto d : digits) {
        text += static_cast<char>('0' + d);
    }
    return text;
}

// The report of an input that is no puzzle.
void AppendInvalid(Report& report, const char* name, const std::string& fault, const Options& options)
{
    report.all_solved = false;
    if (options.tsv) {
        Append(report.out, "%s\tinvalid\t-\t-\t-\t-%s%s\n", name, options.count ? "\t-" : "",
               options.rate ? "\t-\t-\t-" : "");
    } else {
        Append(report.out, "%s\n%s\n", name, fault.c_str());
    }
}

// The logic engine's rating of the givens: with --tsv three fields, each
// after a tab; otherwise a line.
void AppendRating(std::string& out, const Rating& rating, const Options& options)
{
    const bool rated = rating.verdict == Verdict::Unique;
    const char* hardest = rating.steps > 0 ? InfoOf(rating.hardest).name : nullptr;
    if (options.tsv) {
        if (!rated) {
            out.append("\t-\t-\t-");
            return;
        }
        out.append("\t").append(LevelName(rating.level)).append("\t");
        AppendNumber(out, static_cast<unsigned long long>(rating.score));
        out.append("\t").append(hardest != nullptr ? hardest : "-");
        return;
    }
    if (!rated) {
        out.append(rating.verdict == Verdict::Multiple ? "Level : none (more than one solution)\n"
                                                       : "Level : none (no solution)\n");
        return;
    }
    out.append("Level : ").append(LevelName(rating.level)).append(" (");
    AppendNumber(out, static_cast<unsigned long long>(rating.score));
    out.append("), hardest: ").append(hardest != nullptr ? hardest : "none").append("\n");
}

// Puts the task's puzzle into the model; empty when it is one, else why not.
std::optional<std::string> Place(const Task& task, TSudoku& model)
{
    if (task.kind == Task::Kind::GridFile) {
        GridFault fault;
        if (ReadGrid(task.text, model, {}, &fault)) return std::nullopt;
        return "not a valid grid file: " + DescribeGridFault(fault);
    }
    const PuzzleText puzzle = task.kind == Task::Kind::Line ? ReadPuzzleLine(task.text) : ReadPuzzleText(task.text);
    if (!puzzle.ok) return "not a valid puzzle: " + puzzle.reason;
    if (!PlacePuzzle(puzzle.digits, model)) return std::string("not a valid puzzle");
    return std::nullopt;
}

// Appends the report of a puzzle; false when the search was stopped by a
// signal: such a run prints nothing more.
bool SolveOne(const Task& task, const Options& options, Report& report)
{
    const char* name = task.name.c_str();
    if (task.kind == Task::Kind::Failed) {
        std::string err;
        Append(err, "vantrel-solve: %s: %s\n", name, task.error.c_str());
        report.err.emplace_back(report.out.size(), std::move(err));
        report.all_solved = false;
        return true;
    }

    TSudoku model;
    if (const std::optional<std::string> fault = Place(task, model)) {
        AppendInvalid(report, name, *fault, options);
        return true;
    }
    const GridDigits givens = DigitsOf(model);

    const SearchEnd end = model.Search({&State().stop, options.timeout, options.count ? 2 : 1});
    if (end == SearchEnd::Stopped && State().stop.load()) {
        return false;
    }
    const bool solved = end == SearchEnd::Solved;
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
            Append(report.out, "\t%s", counted ? std::to_string(model.Solutions).c_str() : "-");
        }
        if (options.rate) AppendRating(report.out, Rate(givens), options);
        report.out += '\n';
        return true;
    }

    Append(report.out, "%s\n", name);
    if (end == SearchEnd::Solved) {
        for (int r = 0; r < 9; ++r) {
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
    int cells = 0;
    for (const char ch : line) {
        if (ch >= '1' && ch <= '9') {
            digits[static_cast<std::size_t>(cells++)] = static_cast<std::uint8_t>(ch - '0');
        } else if (ch == '.' || ch == '0') {
            digits[static_cast<std::size_t>(cells++)] = 0;
        } else {
            continue;
        }
        if (cells == 81) break;
    }
    return cells;
}

// The seconds as printf's "%.9Lf" writes them.
void AppendSeconds(std::string& text, long double seconds)
{
    const auto nanoseconds = static_cast<unsigned long long>(std::llround(std::max(seconds, 0.0L) * 1e9L));
    AppendNumber(text, nanoseconds / 1000000000);
    char fraction[10];
    unsigned long long rest = nanoseconds % 1000000000;
    for (int i = 8; i >= 0; --i, rest /= 10) fraction[i] = static_cast<char>('0' + rest % 10);
    fraction[9] = '\0';
    text += '.';
    text.append(fraction, 9);
}

// The puzzle's report from the fast engine: the own search's outputs, with
// its guesses in place of the placements.
bool SolveOneFast(const Task& task, const Options& options, Report& report)
{
    const char* name = task.name.c_str();
    if (task.kind == Task::Kind::Failed) return SolveOne(task, options, report);

    GridDigits givens{};
    bool valid = true;
    if (task.kind == Task::Kind::Line) {
        // The line is read here, the rules left to the engine; the reason
        // of a line that is no puzzle comes from the reader of every line.
        valid = ReadLineCells(task.text, givens) == 81;
    } else {
        TSudoku model;
        if (const std::optional<std::string> fault = Place(task, model)) {
            AppendInvalid(report, name, *fault, options);
            return true;
        }
        givens = DigitsOf(model);
    }
    const FastControl control{&State().stop, options.timeout};
    const long double started = PreciseTime();
    const FastResult result = valid ? SolveFast(givens, options.count ? 2 : 1, &control) : FastResult{};
    const long double elapsed = PreciseTime() - started;
    if (result.verdict == Verdict::Invalid) {
        AppendInvalid(report, name, "not a valid puzzle: " + ReadPuzzleLine(task.text).reason, options);
        return true;
    }
    const bool stopped = result.verdict == Verdict::Stopped;
    if (stopped && State().stop.load()) return false;
    const bool solved = !stopped && result.count > 0;
    report.all_solved = report.all_solved && solved;
    std::string& out = report.out;
    if (options.tsv) {
        out.append(task.name);
        out.append(solved ? "\tvalid\tsolved\t" : stopped ? "\tvalid\ttimeout\t" : "\tvalid\tunsolvable\t");
        AppendNumber(out, result.guesses);
        out += '\t';
        AppendSeconds(out, elapsed);
        out += '\t';
        if (solved) {
            for (const auto d : result.solution) out += static_cast<char>('0' + d);
        } else {
            out += '-';
        }
        if (options.count) {
            out += '\t';
            out += stopped ? '-' : static_cast<char>('0' + result.count);
        }
        if (options.rate) AppendRating(out, Rate(givens), options);
        out += '\n';
        return true;
    }
    out.append(task.name).append("\n");
    if (solved) {
        for (int r = 0; r < 9; ++r) {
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
    if (const auto text = FormatElapsed(elapsed)) {
        out.append("Processing time : ").append(*text).append("\n");
    }
    return true;
}

// The puzzle's logical solve with --explain, or its first step with --hint:
// its name, then a line per step, or one line saying why there is none.
void ExplainOne(const Task& task, const Options& options, Report& report)
{
    const char* name = task.name.c_str();
    if (task.kind == Task::Kind::Failed) {
        SolveOne(task, options, report);
        return;
    }
    TSudoku model;
    if (const std::optional<std::string> fault = Place(task, model)) {
        AppendInvalid(report, name, *fault, options);
        return;
    }
    const GridDigits givens = DigitsOf(model);
    const LogicSolve solve = options.hint ? NextStep(givens) : SolvePath(givens);
    std::string& out = report.out;
    out.append(task.name).append("\n");
    if (solve.verdict != Verdict::Unique) {
        report.all_solved = false;
        out.append(solve.verdict == Verdict::Multiple ? "the grid has more than one solution\n"
                                                      : "the grid has no solution\n");
        return;
    }
    if (solve.steps.empty()) out.append("the grid is full\n");
    for (std::size_t i = 0; i < solve.steps.size(); ++i) {
        out.append(StepLine(static_cast<int>(i + 1), solve.steps[i])).append("\n");
    }
    if (options.rate) AppendRating(out, options.hint ? Rate(givens) : RatingOf(solve), options);
}

// Takes the puzzles one batch after the other, in their order, until none is
// left or a signal ends the run; never more than the window of batches ahead
// of the printing.
void Work(const Options& options, TaskSource& source, std::size_t batch, std::size_t window)
{
    Shared& state = State();
    std::vector<Task> tasks(batch); // their storage kept from batch to batch
    for (;;) {
        std::size_t index = 0, first = 0, count = 0;
        {
            // Standard input and collections are read while the next puzzles
            // are taken, so that they are read in order.
            std::lock_guard take(state.take_mutex);
            {
                std::unique_lock lock(state.report_mutex);
                state.changed.wait(lock, [&] { return state.signal != 0 || state.taken - state.printed < window; });
                if (state.signal != 0) {
                    return;
                }
            }
            while (count < batch && (count == 0 || source.Ready()) && source.Next(tasks[count])) ++count;
            if (count == 0) {
                std::lock_guard lock(state.report_mutex);
                state.total = state.taken;
                state.changed.notify_all();
                return;
            }
            index = state.taken++;
            first = state.puzzles;
            state.puzzles += count;
        }
        std::optional<Report> report{std::in_place};
        for (std::size_t i = 0; i < count; ++i) {
            Task& task = tasks[i];
            TaskSource::Read(task);
            if (!options.tsv && first + i > 0) {
                report->out += '\n'; // between two puzzles
            }
            if (options.explain || options.hint) {
                ExplainOne(task, options, *report);
            } else if (!(options.fast ? SolveOneFast(task, options, *report) : SolveOne(task, options, *report))) {
                return;
            }
        }
        std::lock_guard lock(state.report_mutex);
        const std::size_t slot = index - state.printed;
        if (state.pending.size() <= slot) {
            state.pending.resize(slot + 1);
        }
        state.pending[slot] = std::move(report);
        state.changed.notify_all();
    }
}

// Ctrl+C and SIGTERM are taken by a thread of their own, out of signal
// context: it stops every search and wakes the printing thread, which ends
// the run at once. A signal the caller has us ignore stays ignored.
sigset_t StopSignals()
{
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : {SIGINT, SIGTERM}) {
        struct sigaction action { };
        if (sigaction(signal, nullptr, &action) == 0 && action.sa_handler != SIG_IGN) {
            sigaddset(&set, signal);
        }
    }
    return set;
}

void WaitForStopSignal(sigset_t set)
{
    int signal = 0;
    if (sigwait(&set, &signal) != 0) {
        return;
    }
    Shared& state = State();
    state.stop.store(true);
    std::lock_guard lock(state.report_mutex);
    state.signal = signal;
    state.changed.notify_all();
}

[[noreturn]] void EndBySignal(int signal)
{
    // Whatever was printed stays whole; the searches still running end with
    // the process.
    std::fflush(stdout);
    std::_Exit(128 + signal);
}

// Before any other thread starts: Ctrl+C and SIGTERM go to the signal
// thread from here on.
void TakeStopSignals()
{
    const sigset_t signals = StopSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr); // for every thread started from here on
    try {
        if (sigismember(&signals, SIGINT) == 1 || sigismember(&signals, SIGTERM) == 1) {
            std::thread(WaitForStopSignal, signals).detach();
        }
    } catch (const std::system_error&) {
        pthread_sigmask(SIG_UNBLOCK, &signals, nullptr); // the signals end the process as they always did
    }
}

int Run(const Options& options)
{
    Shared& state = State();
    TakeStopSignals();

    unsigned jobs = options.jobs != 0 ? options.jobs : std::max(1u, std::thread::hardware_concurrency());
    if (!options.lines && jobs > options.files.size()) {
        jobs = static_cast<unsigned>(options.files.size());
    }
    TaskSource source(options);
    const bool batched = options.fast && options.lines;
    const std::size_t batch = batched ? FastBatch : 1;
    const std::size_t window = batched ? FastWindow(jobs) : Window(jobs);
    std::vector<std::thread> workers;
    for (unsigned i = 0; i < jobs; ++i) {
        try {
            workers.emplace_back(Work, std::cref(options), std::ref(source), batch, window);
        } catch (const std::system_error& error) {
            if (workers.empty()) {
                std::fprintf(stderr, "vantrel-solve: cannot start a thread: %s\n", error.what());
                return 1;
            }
            break; // the threads there are take on all the puzzles
        }
    }

    bool all_solved = true;
    for (std::size_t i = 0;; ++i) {
        Report report;
        {
            std::unique_lock lock(state.report_mutex);
            const auto ready = [&] {
                return state.signal != 0 || i == state.total || (!state.pending.empty() && state.pending.front());
            };
            if (!ready()) {
                // What is printed shows while the next puzzle is solved.
                lock.unlock();
                std::fflush(stdout);
                lock.lock();
                state.changed.wait(lock, ready);
            }
            if (state.signal != 0) {
                EndBySignal(state.signal);
            }
            if (i == state.total) {
                break;
            }
            report = std::move(*state.pending.front());
            state.pending.pop_front();
            ++state.printed;
            state.changed.notify_all(); // room for another puzzle
        }
        std::size_t written = 0;
        for (const auto& [at, err] : report.err) {
            std::fwrite(report.out.data() + written, 1, at - written, stdout);
            written = at;
            std::fflush(stdout); // the two streams in the order of the puzzles
            std::fwrite(err.data(), 1, err.size(), stderr);
        }
        std::fwrite(report.out.data() + written, 1, report.out.size() - written, stdout);
        all_solved = report.all_solved && all_solved;
    }
    std::fflush(stdout);
    for (std::thread& worker : workers) {
        worker.join();
    }
    std::lock_guard lock(state.report_mutex);
    if (state.signal != 0) {
        return 128 + state.signal;
    }
    return all_solved ? 0 : 1;
}

// --generate: puzzle i is made from the i-th seed drawn from the seed,
// whichever worker makes it, so the lines are the same whatever -j. The
// workers take the puzzles in order, never more than a window ahead of the
// printing, and each line is printed as soon as those before it are.
int RunGenerate(const Options& options)
{
    Shared& state = State();
    TakeStopSignals();
    const auto started = std::chrono::steady_clock::now();
    const std::uint64_t seed =
        options.seed ? *options.seed : (std::uint64_t{std::random_device{}()} << 32 | std::random_device{}());
    const std::uint64_t total = options.generate;
    unsigned jobs = options.jobs != 0 ? options.jobs : std::max(1u, std::thread::hardware_concurrency());
    if (jobs > total) jobs = static_cast<unsigned>(total);
    const std::uint64_t window = std::max<std::uint64_t>(16, std::uint64_t{4} * jobs);

    std::uint64_t next = 0;                     // the next puzzle to take
    std::deque<std::optional<GridDigits>> made; // of the puzzles printed, printed + 1...
    std::uint64_t printed = 0;
    const auto work = [&] {
        for (;;) {
            std::uint64_t index = 0;
            {
                std::unique_lock lock(state.report_mutex);
                state.changed.wait(lock, [&] { return state.stop.load() || next - printed < window; });
                if (state.stop.load() || next == total) return;
                index = next++;
            }
            const std::optional<GridDigits> puzzle =
                GeneratePuzzle(SeedOf(seed, index), options.level, options.symmetric, &state.stop);
            if (!puzzle) return;
            std::lock_guard lock(state.report_mutex);
            const std::uint64_t slot = index - printed;
            if (made.size() <= slot) made.resize(slot + 1);
            made[slot] = *puzzle;
            state.changed.notify_all();
        }
    };
    std::vector<std::thread> workers;
    for (unsigned i = 0; i < jobs; ++i) {
        try {
            workers.emplace_back(work);
        } catch (const std::system_error& error) {
            if (workers.empty()) {
                std::fprintf(stderr, "vantrel-solve: cannot start a thread: %s\n", error.what());
                return 1;
            }
            break;
        }
    }

    const auto deadline = started + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                                        std::chrono::duration<long double>(options.timeout > 0 ? options.timeout : 0));
    bool timed_out = false;
    std::string line;
    while (printed < total) {
        {
            std::unique_lock lock(state.report_mutex);
            const auto ready = [&] { return state.signal != 0 || (!made.empty() && made.front()); };
            if (options.timeout > 0) {
                timed_out = !state.changed.wait_until(lock, deadline, ready);
            } else {
                state.changed.wait(lock, ready);
            }
            if (state.signal != 0) EndBySignal(state.signal);
            if (timed_out) {
                state.stop.store(true);
                state.changed.notify_all();
                break;
            }
            line = WritePuzzleLine(*made.front());
            made.pop_front();
            ++printed;
            state.changed.notify_all(); // room for another puzzle
        }
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fflush(stdout);
    }
    for (std::thread& worker : workers) worker.join();
    std::lock_guard lock(state.report_mutex);
    if (state.signal != 0) return 128 + state.signal;
    if (timed_out) {
        std::fprintf(stderr, "vantrel-solve: --generate stopped at the timeout: %llu of %llu puzzles made\n",
                     static_cast<unsigned long long>(printed), static_cast<unsigned long long>(total));
        return 1;
    }
    return 0;
}

// A number of seconds above zero: digits with an optional fraction and
// exponent, nothing else (no "inf", "nan" or hexadecimal).
std::optional<long double> ParseSeconds(const std::string& text)
{
    if (text.empty() || text.find_first_not_of("0123456789.eE+-") != std::string::npos) {
        return std::nullopt;
    }
    char* end = nullptr;
    errno = 0;
    const long double seconds = std::strtold(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !std::isfinite(seconds) || seconds <= 0) {
        return std::nullopt;
    }
    return seconds;
}

std::optional<unsigned> ParseJobs(const std::string& text)
{
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    errno = 0;
    const unsigned long jobs = std::strtoul(text.c_str(), nullptr, 10);
    if (errno == ERANGE || jobs == 0 || jobs > std::numeric_limits<unsigned>::max()) {
        return std::nullopt;
    }
    return static_cast<unsigned>(jobs);
}

// A usage error: one line that says what is wrong and points to --help.
int UsageError(const std::string& problem)
{
    std::fprintf(stderr, "vantrel-solve: %s (see vantrel-solve --help)\n", problem.c_str());
    return 2;
}

// A whole number from 0 to 2^64 - 1, digits only.
std::optional<std::uint64_t> ParseWhole(const std::string& text)
{
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<LogicLevel> ParseLevel(const std::string& text)
{
    std::string lower;
    for (const char ch : text) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    constexpr std::pair<const char*, LogicLevel> Levels[] = {{"easy", LogicLevel::Easy},
                                                             {"medium", LogicLevel::Medium},
                                                             {"hard", LogicLevel::Hard},
                                                             {"unfair", LogicLevel::Unfair},
                                                             {"extreme", LogicLevel::Extreme}};
    for (const auto& [name, level] : Levels) {
        if (lower == name) return level;
    }
    return std::nullopt;
}

// The options of the logic engine that cannot go together; empty when all
// can.
std::optional<std::string> Conflict(const Options& options, bool level_given)
{
    if (options.generate == 0) {
        if (level_given) return "--level needs --generate";
        if (options.seed) return "--seed needs --generate";
        if (options.symmetric) return "--symmetric needs --generate";
    } else {
        if (!options.files.empty()) return "--generate reads no file, not '" + options.files.front() + "'";
        const std::pair<bool, const char*> others[] = {{options.tsv, "--tsv"},     {options.lines, "--lines"},
                                                       {options.count, "--count"}, {options.fast, "--fast"},
                                                       {options.rate, "--rate"},   {options.explain, "--explain"},
                                                       {options.hint, "--hint"}};
        for (const auto& [set, name] : others) {
            if (set) return std::string("--generate cannot be used with ") + name;
        }
    }
    if (options.explain && options.hint) return "--explain and --hint cannot be used together";
    if (options.explain || options.hint) {
        const char* mode = options.explain ? "--explain" : "--hint";
        const std::pair<bool, const char*> others[] = {{options.tsv, "--tsv"},
                                                       {options.count, "--count"},
                                                       {options.fast, "--fast"},
                                                       {options.timeout > 0, "--timeout"}};
        for (const auto& [set, name] : others) {
            if (set) return std::string(mode) + " cannot be used with " + name;
        }
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    bool in_options = true;
    bool level_given = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // The value of an option, given as the next argument or joined to it.
        const auto value = [&](const std::string& option, std::size_t joined_at) -> std::optional<std::string> {
            if (arg != option) {
                return arg.substr(joined_at);
            }
            if (i + 1 < argc) {
                return std::string(argv[++i]);
            }
            return std::nullopt;
        };
        if (in_options && arg == "--") {
            in_options = false;
        } else if (in_options && arg == "--tsv") {
            options.tsv = true;
        } else if (in_options && arg == "--lines") {
            options.lines = true;
        } else if (in_options && arg == "--count") {
            options.count = true;
        } else if (in_options && arg == "--fast") {
            options.fast = true;
        } else if (in_options && arg == "--rate") {
            options.rate = true;
        } else if (in_options && arg == "--explain") {
            options.explain = true;
        } else if (in_options && arg == "--hint") {
            options.hint = true;
        } else if (in_options && arg == "--symmetric") {
            options.symmetric = true;
        } else if (in_options && (arg == "--generate" || arg.starts_with("--generate="))) {
            const auto text = value("--generate", 11);
            const auto count = text ? ParseWhole(*text) : std::nullopt;
            if (!count || *count == 0) {
                return UsageError(text ? "--generate wants a whole number of puzzles above 0, not '" + *text + "'"
                                       : "--generate wants a number of puzzles");
            }
            options.generate = *count;
        } else if (in_options && (arg == "--level" || arg.starts_with("--level="))) {
            const auto text = value("--level", 8);
            const auto level = text ? ParseLevel(*text) : std::nullopt;
            if (!level) {
                return UsageError(std::string("--level wants easy, medium, hard, unfair or extreme") +
                                  (text ? ", not '" + *text + "'" : std::string()));
            }
            options.level = *level;
            level_given = true;
        } else if (in_options && (arg == "--seed" || arg.starts_with("--seed="))) {
            const auto text = value("--seed", 7);
            const auto seed = text ? ParseWhole(*text) : std::nullopt;
            if (!seed) {
                return UsageError(std::string("--seed wants a whole number from 0 to 18446744073709551615") +
                                  (text ? ", not '" + *text + "'" : std::string()));
            }
            options.seed = *seed;
        } else if (in_options && (arg == "--help" || arg == "-h")) {
            std::printf("%s\n", Usage);
            return 0;
        } else if (in_options && arg == "--version") {
            PrintVersion("vantrel-solve");
            return 0;
        } else if (in_options && (arg == "--timeout" || arg.starts_with("--timeout="))) {
            const auto text = value("--timeout", 10);
            const auto seconds = text ? ParseSeconds(*text) : std::nullopt;
            if (!seconds) {
                return UsageError(text ? "--timeout wants a number of seconds above 0, not '" + *text + "'"
                                       : "--timeout wants a number of seconds");
            }
            options.timeout = *seconds;
        } else if (in_options && arg.starts_with("-j")) {
            const auto text = value("-j", 2);
            const auto jobs = text ? ParseJobs(*text) : std::nullopt;
            if (!jobs) {
                return UsageError(text ? "-j wants a whole number above 0, not '" + *text + "'"
                                       : "-j wants a number of grids");
            }
            options.jobs = *jobs;
        } else if (in_options && arg.size() > 1 && arg[0] == '-') {
            return UsageError("unknown option " + arg);
        } else {
            options.files.push_back(arg);
        }
    }
    if (const std::optional<std::string> conflict = Conflict(options, level_given)) {
        return UsageError(*conflict);
    }
    if (options.generate != 0) return RunGenerate(options);
    if (options.files.empty()) {
        return UsageError("no FILE to solve ('-' reads standard input)");
    }
    return Run(options);
}
