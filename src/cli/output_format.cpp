// SPDX-License-Identifier: GPL-3.0-or-later
#include "cli/output_format.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace cli {

// Builds the pieces of a report by appending to strings the caller owns, so that one buffer can
// gather the output of many puzzles. Append formats through vsnprintf, while the number and time
// functions write their digits themselves. The functions for an invalid input and for a rating
// choose between tab-separated fields and readable lines by the options. A tab-separated rating
// does not end its line: the caller does, once its fields are complete.
void Append(std::string& text, const char* format, ...)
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
    // The length leaves out the terminating null, so the buffer has one byte more, which is not
    // appended below.
    std::string long_text(static_cast<std::size_t>(length) + 1, '\0');
    // The first vsnprintf used the argument list up, so it has to be started again.
    va_start(args, format);
    std::vsnprintf(long_text.data(), long_text.size(), format, args);
    va_end(args);
    text.append(long_text.data(), static_cast<std::size_t>(length));
}

void AppendNumber(std::string& text, unsigned long long number)
{
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
    text.append(digits, end);
}

void AppendSeconds(std::string& text, long double seconds)
{
    // Rounded once to whole nanoseconds, so that a carry reaches the seconds: 1.9999999996 becomes
    // 2000000000 and prints as 2.000000000. A negative time counts as 0.
    const auto nanoseconds = static_cast<unsigned long long>(std::llround(std::max(seconds, 0.0L) * 1e9L));
    AppendNumber(text, nanoseconds / 1000000000);
    char fraction[10];
    unsigned long long rest = nanoseconds % 1000000000;
    // Filled from the last digit backwards, which keeps the leading zeros: a rest of 5000 gives
    // 000005000.
    for (int i = 8; i >= 0; --i, rest /= 10) fraction[i] = static_cast<char>('0' + rest % 10);
    fraction[9] = '\0';
    text += '.';
    text.append(fraction, 9);
}

std::string DigitString(const GridDigits& digits)
{
    std::string text;
    for (const auto d : digits) {
        text += static_cast<char>('0' + d);
    }
    return text;
}

void AppendInvalid(SolveReport& report, const char* name, const std::string& fault, const SolveOptions& options)
{
    report.all_solved = false;
    if (options.tsv) {
        // Six fields, as for a valid puzzle, then one more with the count and three more with the
        // rating, so that the columns stay aligned.
        Append(report.out, "%s\tinvalid\t-\t-\t-\t-%s%s\n", name, options.count ? "\t-" : "",
               options.rate ? "\t-\t-\t-" : "");
    } else {
        Append(report.out, "%s\n%s\n", name, fault.c_str());
    }
}

void AppendRating(std::string& out, const Rating& rating, const SolveOptions& options)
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

} // namespace cli
