// SPDX-License-Identifier: GPL-3.0-or-later
// What every program of the project prints for --version, in the GNU form:
// the program and its version, then the copyright and the licence.
#pragma once

#include <cstdio>

inline void PrintVersion(const char* program)
{
    std::printf("%s %s\n"
                "Copyright (C) 2026 The Vantrel developers\n"
                "License GPLv3+: GNU GPL version 3 or later <https://gnu.org/licenses/gpl.html>.\n"
                "This is free software: you are free to change and redistribute it.\n"
                "There is NO WARRANTY, to the extent permitted by law.\n",
                program, VANTREL_VERSION);
}
