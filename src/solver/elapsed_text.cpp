// SPDX-License-Identifier: GPL-3.0-or-later
#include "solver/elapsed_text.h"

#include <array>
#include <cstdio>

std::optional<std::string> FormatElapsed(long double seconds, char decimal_point)
{
    const long double threshold = 1.0L / 1e9L;
    if (!(seconds > threshold)) {
        return std::nullopt;
    }
    static constexpr std::array<const char*, 4> units = {"s", "ms", "\u00b5s", "ns"};
    std::size_t unit = 0;
    while (!(seconds > 1.0L) && unit + 1 < units.size()) {
        seconds *= 1000.0L;
        ++unit;
    }
    char figure[64];
    std::snprintf(figure, sizeof figure, "%.2Lf", seconds);
    // The C library may be under the user's locale: keep only the digits it
    // wrote and put the wanted separator between them.
    const std::string text = figure;
    const std::size_t whole = text.find_first_not_of("0123456789");
    return text.substr(0, whole) + decimal_point + text.substr(text.size() - 2) + " " + units[unit];
}
