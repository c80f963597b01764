// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/solve_options.h"

#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string_view>
#include <system_error>
#include <utility>

namespace cli {

const char* const UsageText =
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

namespace {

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
std::optional<std::string> Conflict(const SolveOptions& options, bool level_given)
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

// A usage error: the problem, for one line that points to --help.
CommandLine Refused(std::string problem)
{
    CommandLine line;
    line.action = CommandLine::Action::UsageError;
    line.problem = std::move(problem);
    return line;
}

} // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args)
{
    CommandLine line;
    SolveOptions& options = line.options;
    bool in_options = true;
    bool level_given = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // The value of an option, given as the next argument or joined to it.
        const auto value = [&](const std::string& option, std::size_t joined_at) -> std::optional<std::string> {
            if (arg != option) {
                return arg.substr(joined_at);
            }
            if (i + 1 < args.size()) {
                return args[++i];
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
                return Refused(text ? "--generate wants a whole number of puzzles above 0, not '" + *text + "'"
                                    : "--generate wants a number of puzzles");
            }
            options.generate = *count;
        } else if (in_options && (arg == "--level" || arg.starts_with("--level="))) {
            const auto text = value("--level", 8);
            const auto level = text ? ParseLevel(*text) : std::nullopt;
            if (!level) {
                return Refused(std::string("--level wants easy, medium, hard, unfair or extreme") +
                               (text ? ", not '" + *text + "'" : std::string()));
            }
            options.level = *level;
            level_given = true;
        } else if (in_options && (arg == "--seed" || arg.starts_with("--seed="))) {
            const auto text = value("--seed", 7);
            const auto seed = text ? ParseWhole(*text) : std::nullopt;
            if (!seed) {
                return Refused(std::string("--seed wants a whole number from 0 to 18446744073709551615") +
                               (text ? ", not '" + *text + "'" : std::string()));
            }
            options.seed = *seed;
        } else if (in_options && (arg == "--help" || arg == "-h")) {
            line.action = CommandLine::Action::Help;
            return line;
        } else if (in_options && arg == "--version") {
            line.action = CommandLine::Action::Version;
            return line;
        } else if (in_options && (arg == "--timeout" || arg.starts_with("--timeout="))) {
            const auto text = value("--timeout", 10);
            const auto seconds = text ? ParseSeconds(*text) : std::nullopt;
            if (!seconds) {
                return Refused(text ? "--timeout wants a number of seconds above 0, not '" + *text + "'"
                                    : "--timeout wants a number of seconds");
            }
            options.timeout = *seconds;
        } else if (in_options && arg.starts_with("-j")) {
            const auto text = value("-j", 2);
            const auto jobs = text ? ParseJobs(*text) : std::nullopt;
            if (!jobs) {
                return Refused(text ? "-j wants a whole number above 0, not '" + *text + "'"
                                    : "-j wants a number of grids");
            }
            options.jobs = *jobs;
        } else if (in_options && arg.size() > 1 && arg[0] == '-') {
            return Refused("unknown option " + arg);
        } else {
            options.files.push_back(arg);
        }
    }
    if (const std::optional<std::string> conflict = Conflict(options, level_given)) {
        return Refused(*conflict);
    }
    if (options.generate == 0 && options.files.empty()) {
        return Refused("no FILE to solve ('-' reads standard input)");
    }
    return line;
}

std::string UsageErrorLine(const std::string& problem)
{
    return "vantrel-solve: " + problem + " (see vantrel-solve --help)\n";
}

} // namespace cli
