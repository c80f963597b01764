// SPDX-License-Identifier: GPL-3.0-or-later
// A duration in seconds as the console shows it: two decimals and the
// largest unit (s, ms, µs, ns) that keeps the figure above one.
#pragma once

#include <optional>
#include <string>

// Empty when the duration is not above a nanosecond (including NaN).
std::optional<std::string> FormatElapsed(long double seconds, char decimal_point = '.');
