// SPDX-License-Identifier: GPL-3.0-or-later
// Programming errors (a missing resource, a surface for no window, an empty
// background stack) throw this. Event dispatch catches it, shows the
// application's error report and carries on.
#pragma once

#include <stdexcept>
#include <string>

class EAssertion : public std::runtime_error {
public:
    EAssertion(const std::string& message, std::string unit) : std::runtime_error(message), unit_(std::move(unit)) { }
    const std::string& Unit() const { return unit_; }
    // The text of the error report: the message and the unit it came from.
    std::string Report() const { return std::string(what()) + " (" + unit_ + ")"; }

private:
    std::string unit_;
};

[[noreturn]] inline void Assert(const std::string& message, const char* unit)
{
    throw EAssertion(message, unit);
}
