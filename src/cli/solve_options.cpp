// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/solve_options.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <limits>
#include <string_view>
#include <system_error>
#include <utility>

namespace cli {

// Turns the program's arguments into a CommandLine in one pass from left to right, then checks the
// options as a whole. Two tables drive the pass: one maps a switch to the bool it sets, the other
// maps an option with a value to its wording and to a function that parses and stores the text.
// The parsers return an empty optional for text they don't take, and the pass turns that into a
// usage error. Conflict runs only after the last argument, so the order in which options are given
// doesn't affect it.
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
    // strtold would also take leading spaces, "inf", "nan" and "0x10"; limiting the characters
    // first leaves only plain decimal forms for it to read.
    if (text.empty() || text.find_first_not_of("0123456789.eE+-") != std::string::npos) {
        return std::nullopt;
    }
    char* end = nullptr;
    errno = 0;
    const long double seconds = std::strtold(text.c_str(), &end);
    // The character test still lets malformed numbers through: for "1e" or "1-2" strtold stops
    // after the 1, so end falls short of the text. "1e99999" becomes infinity and "-1" is
    // negative, and both are refused here.
    if (end != text.c_str() + text.size() || !std::isfinite(seconds) || seconds <= 0) {
        return std::nullopt;
    }
    return seconds;
}

std::optional<unsigned> ParseJobs(const std::string& text)
{
    // strtoul accepts a sign and wraps "-1" round to a huge value, so anything but digits has to
    // be refused before the call.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) {
        return std::nullopt;
    }
    errno = 0;
    const unsigned long jobs = std::strtoul(text.c_str(), nullptr, 10);
    // Two limits apply: ERANGE reports text too large for unsigned long, and the last test catches
    // a value that fits there but would be cut by the cast where unsigned is narrower. Zero is
    // refused because in the options it stands for one job per processor.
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
    // from_chars reports overflow through error rather than by wrapping: 18446744073709551615 is
    // taken, 18446744073709551616 is not.
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::optional<LogicLevel> ParseLevel(const std::string& text)
{
    std::string lower;
    // Case is ignored, so "HARD" matches "hard". The cast to unsigned char is needed because
    // tolower is undefined for a negative char, which a non-ASCII byte can be.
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
std::optional<std::string> Conflict(const SolveOptions& options)
{
    // Zero can only mean that --generate was not given, since ParsePuzzles refuses it as a value.
    // The first clash found is the one reported, so the order of the tests decides the message.
    if (options.generate == 0) {
        if (options.level) return "--level needs --generate";
        if (options.seed) return "--seed needs --generate";
        if (options.symmetric) return "--symmetric needs --generate";
    } else {
        if (!options.files.empty()) return "--generate reads no file, not '" + options.files.front() + "'";
        const std::pair<bool, const char*> others[] = {{options.tsv, "--tsv"},     {options.lines, "--lines"},
                                                       {options.count, "--count"}, {options.fast, "--fast"},
                                                       {options.rate, "--rate"},   {options.explain, "--explain"},
                                                       {options.hint, "--hint"}};
        // The table's order picks the name: "--generate 5 --fast --tsv" complains of --tsv,
        // whichever was typed first.
        for (const auto& [set, name] : others) {
            if (set) return std::string("--generate cannot be used with ") + name;
        }
    }
    // Has to come before the choice of mode below, which would name only --explain if both were
    // set.
    if (options.explain && options.hint) return "--explain and --hint cannot be used together";
    if (options.explain || options.hint) {
        const char* mode = options.explain ? "--explain" : "--hint";
        // --lines, --rate and -j are absent and so may go with either mode. A timeout above 0
        // means that --timeout was given, as ParseSeconds takes nothing lower.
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

// The options that only switch something on.
constexpr std::pair<std::string_view, bool SolveOptions::*> Switches[] = {
    {"--tsv", &SolveOptions::tsv},   {"--lines", &SolveOptions::lines},        {"--count", &SolveOptions::count},
    {"--fast", &SolveOptions::fast}, {"--rate", &SolveOptions::rate},          {"--explain", &SolveOptions::explain},
    {"--hint", &SolveOptions::hint}, {"--symmetric", &SolveOptions::symmetric}};

// An option with a value, given as the next argument or joined to the
// option after `joined` ("--seed=5", "-j4").
struct ValueOption {
    std::string_view name;
    std::string_view joined;
    const char* wanted;  // what the value must be, said when it is not
    const char* missing; // what the option wants, said when no value follows
    // Puts the value into the options; false when it is none the option takes.
    bool (*take)(const std::string& text, SolveOptions& options);
};

// Each pair of field and parser makes a plain function of its own, which is what the take pointer
// can hold. The field is written only when the parser succeeds, and the assignment works for plain
// and optional fields alike.
template <auto Field, auto Parse> bool Take(const std::string& text, SolveOptions& options)
{
    const auto value = Parse(text);
    if (value) options.*Field = *value;
    return value.has_value();
}

std::optional<std::uint64_t> ParsePuzzles(const std::string& text)
{
    const auto count = ParseWhole(text);
    // Zero is turned away here because generate uses it for "no puzzles to make".
    return count && *count != 0 ? count : std::nullopt;
}

// The long options join their value with '=', so "--seed5" matches nothing here and ends as an
// unknown option. For -j both spellings are the same: "-j" alone takes the next argument, while
// "-j4" carries its value.
constexpr ValueOption ValueOptions[] = {
    {"--generate", "--generate=", "a whole number of puzzles above 0", "a number of puzzles",
     Take<&SolveOptions::generate, ParsePuzzles>},
    {"--level", "--level=", "easy, medium, hard, unfair or extreme", "easy, medium, hard, unfair or extreme",
     Take<&SolveOptions::level, ParseLevel>},
    {"--seed", "--seed=", "a whole number from 0 to 18446744073709551615",
     "a whole number from 0 to 18446744073709551615", Take<&SolveOptions::seed, ParseWhole>},
    {"--timeout", "--timeout=", "a number of seconds above 0", "a number of seconds",
     Take<&SolveOptions::timeout, ParseSeconds>},
    {"-j", "-j", "a whole number above 0", "a number of grids", Take<&SolveOptions::jobs, ParseJobs>}};

} // namespace

CommandLine ParseCommandLine(const std::vector<std::string>& args)
{
    CommandLine line;
    SolveOptions& options = line.options;
    bool in_options = true;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const auto is = [&](const auto& option) { return arg == option.first; };
        const auto takes_value = [&](const ValueOption& option) {
            return arg == option.name || arg.starts_with(option.joined);
        };
        if (!in_options) {
            options.files.push_back(arg);
        } else if (arg == "--") {
            in_options = false;
        } else if (const auto* on = std::find_if(std::begin(Switches), std::end(Switches), is);
                   on != std::end(Switches)) {
            // Repeating a switch changes nothing, whereas a repeated option with a value keeps the
            // last one.
            options.*on->second = true;
        } else if (const auto* option = std::find_if(std::begin(ValueOptions), std::end(ValueOptions), takes_value);
                   option != std::end(ValueOptions)) {
            std::optional<std::string> text;
            // The exact name is tested first, which for -j is what tells "-j" from "-j4".
            // "--seed=" gives an empty text rather than none, so it is refused as a bad value and
            // not as a missing one.
            if (arg != option->name) {
                text = arg.substr(option->joined.size());
            } else if (i + 1 < args.size()) {
                // Moving i on keeps the value from being read again as an argument. It is taken
                // whatever it looks like: in "--seed --tsv" the text is "--tsv", which ParseWhole
                // refuses.
                text = args[++i];
            }
            if (!text || !option->take(*text, options)) {
                // "--generate 0" gives "--generate wants a whole number of puzzles above 0, not
                // '0'"; a closing "--generate" gives "--generate wants a number of puzzles".
                return Refused(std::string(option->name) + " wants " +
                               (text ? std::string(option->wanted) + ", not '" + *text + "'" : option->missing));
            }
        } else if (arg == "--help" || arg == "-h") {
            // Returns before the checks after the loop, so "--level easy --help" prints the help
            // although --level lacks --generate.
            line.action = CommandLine::Action::Help;
            return line;
        } else if (arg == "--version") {
            line.action = CommandLine::Action::Version;
            return line;
        } else if (arg.size() > 1 && arg[0] == '-') {
            // A lone "-" is too short to get here and is kept as a file name, the one for standard
            // input.
            return Refused("unknown option " + arg);
        } else {
            options.files.push_back(arg);
        }
    }
    if (const std::optional<std::string> conflict = Conflict(options)) {
        return Refused(*conflict);
    }
    // Comes after the conflicts, so "--level easy" alone is told that it needs --generate, not
    // that a file is missing.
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
