// vantrel-solve: solves grid files with the program's own model and search.
// Several grids are solved at once, one model per worker thread; the results
// are printed in the order of the files, each as soon as those before it are.
#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cmath>
#include <condition_variable>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <mutex>
#include <optional>
#include <pthread.h>
#include <string>
#include <system_error>
#include <thread>
#include <unistd.h>
#include <vector>

#include "solver/elapsed_text.h"
#include "solver/grid_file.h"
#include "solver/grid_text.h"
#include "solver/sudoku.h"

namespace {

constexpr const char* Usage =
    "usage: vantrel-solve [--tsv] [--timeout SECONDS] [-j N] FILE...   ('-' reads standard input)\n"
    "  --tsv              one tab-separated line per file\n"
    "  --timeout SECONDS  stop the search of a grid after SECONDS (a decimal number, e.g. 0.5)\n"
    "  -j N               solve up to N grids at once (default: one per processor)";

struct Options {
    bool tsv = false;
    long double timeout = 0; // 0: none
    unsigned jobs = 0;       // 0: one per processor
    std::vector<std::string> files;
};

// What one file gives: the text for each stream, printed in its turn.
struct Report {
    std::string out;
    std::string err;
    bool solved = false;
};

// Everything the worker threads, the printing thread and the signal thread
// share. It lives as long as the process: the signal thread waits on it to
// the very end and is never joined.
struct Shared {
    std::atomic<bool> stop{false}; // every search looks at it

    std::mutex take_mutex;
    std::size_t next = 0; // the next file a worker takes

    std::mutex report_mutex;
    std::condition_variable report_ready;
    std::vector<std::optional<Report>> reports;
    int signal = 0; // the signal that ended the run, 0 while none has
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

// Empty when the search was stopped by a signal: such a run prints nothing more.
std::optional<Report> SolveOne(const std::string& name, const GridFileText& file, const Options& options)
{
    Report report;
    if (!file.ok) {
        Append(report.err, "vantrel-solve: %s: %s\n", name.c_str(), file.error.c_str());
        return report;
    }

    TSudoku model;
    GridFault fault;
    if (!ReadGrid(file.text, model, {}, &fault)) {
        if (options.tsv) {
            Append(report.out, "%s\tinvalid\t-\t-\t-\t-\n", name.c_str());
        } else {
            Append(report.out, "%s\nnot a valid grid file: %s\n", name.c_str(), DescribeGridFault(fault).c_str());
        }
        return report;
    }

    const SearchEnd end = model.Search({&State().stop, options.timeout});
    if (end == SearchEnd::Stopped && State().stop.load()) {
        return std::nullopt;
    }
    report.solved = end == SearchEnd::Solved;
    const auto placements = static_cast<long long>(model.SetCount);
    const std::string digits = DigitString(DigitsOf(model));
    if (options.tsv) {
        const char* status = end == SearchEnd::Solved ? "solved" : end == SearchEnd::Stopped ? "timeout" : "unsolvable";
        Append(report.out, "%s\tvalid\t%s\t%lld\t%.9Lf\t%s\n", name.c_str(), status, placements, model.ElapsedTime,
               report.solved ? digits.c_str() : "-");
        return report;
    }

    Append(report.out, "%s\n", name.c_str());
    if (end == SearchEnd::Solved) {
        for (int r = 0; r < 9; ++r) {
            Append(report.out, "%.9s\n", digits.c_str() + r * 9);
        }
    } else if (end == SearchEnd::Stopped) {
        Append(report.out, "search stopped after %lld placements (timeout)\n", placements);
    } else {
        Append(report.out, "the grid cannot be resolved: no completion exists\n");
    }
    Append(report.out, "SetValues count : %lld\n", placements);
    if (const auto elapsed = FormatElapsed(model.ElapsedTime)) {
        Append(report.out, "Processing time : %s\n", elapsed->c_str());
    }
    return report;
}

// Takes the files one after the other, in their order, until none is left or
// a signal ends the run.
void Work(const Options& options)
{
    Shared& state = State();
    for (;;) {
        std::size_t index = 0;
        GridFileText file;
        {
            // Standard input is read while the next file is taken, so that
            // several '-' read it in the order they are given.
            std::lock_guard lock(state.take_mutex);
            if (state.stop.load() || state.next == options.files.size()) {
                return;
            }
            index = state.next++;
            if (options.files[index] == "-") {
                file = ReadGridText(STDIN_FILENO);
            }
        }
        const std::string& name = options.files[index];
        if (name != "-") {
            file = ReadGridFileText(name);
        }
        std::optional<Report> report = SolveOne(name, file, options);
        if (!report) {
            return;
        }
        std::lock_guard lock(state.report_mutex);
        state.reports[index] = std::move(report);
        state.report_ready.notify_all();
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
    state.report_ready.notify_all();
}

[[noreturn]] void EndBySignal(int signal)
{
    // Whatever was printed stays whole; the searches still running end with
    // the process.
    std::fflush(stdout);
    std::_Exit(128 + signal);
}

int Run(const Options& options)
{
    Shared& state = State();
    state.reports.resize(options.files.size());

    const sigset_t signals = StopSignals();
    pthread_sigmask(SIG_BLOCK, &signals, nullptr); // for every thread started from here on
    try {
        if (sigismember(&signals, SIGINT) == 1 || sigismember(&signals, SIGTERM) == 1) {
            std::thread(WaitForStopSignal, signals).detach();
        }
    } catch (const std::system_error&) {
        pthread_sigmask(SIG_UNBLOCK, &signals, nullptr); // the signals end the process as they always did
    }

    unsigned jobs = options.jobs != 0 ? options.jobs : std::max(1u, std::thread::hardware_concurrency());
    if (jobs > options.files.size()) {
        jobs = static_cast<unsigned>(options.files.size());
    }
    std::vector<std::thread> workers;
    for (unsigned i = 0; i < jobs; ++i) {
        try {
            workers.emplace_back(Work, std::cref(options));
        } catch (const std::system_error& error) {
            if (workers.empty()) {
                std::fprintf(stderr, "vantrel-solve: cannot start a thread: %s\n", error.what());
                return 1;
            }
            break; // the threads there are take on all the files
        }
    }

    bool all_solved = true;
    for (std::size_t i = 0; i < options.files.size(); ++i) {
        Report report;
        {
            std::unique_lock lock(state.report_mutex);
            state.report_ready.wait(lock, [&] { return state.signal != 0 || state.reports[i].has_value(); });
            if (state.signal != 0) {
                EndBySignal(state.signal);
            }
            report = std::move(*state.reports[i]);
            state.reports[i].reset();
        }
        if (!options.tsv && i > 0) {
            std::printf("\n");
        }
        std::fwrite(report.err.data(), 1, report.err.size(), stderr);
        std::fwrite(report.out.data(), 1, report.out.size(), stdout);
        std::fflush(stdout);
        all_solved = report.solved && all_solved;
    }
    for (std::thread& worker : workers) {
        worker.join();
    }
    std::lock_guard lock(state.report_mutex);
    if (state.signal != 0) {
        return 128 + state.signal;
    }
    return all_solved ? 0 : 1;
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

int UsageError(const std::string& problem)
{
    std::fprintf(stderr, "vantrel-solve: %s\n%s\n", problem.c_str(), Usage);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    bool in_options = true;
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
        } else if (in_options && (arg == "--help" || arg == "-h")) {
            std::printf("%s\n", Usage);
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
    if (options.files.empty()) {
        std::fprintf(stderr, "%s\n", Usage);
        return 2;
    }
    return Run(options);
}
