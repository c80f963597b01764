// SPDX-License-Identifier: GPL-3.0-or-later
#include "solver/puzzle_file.h"

#include <gtest/gtest.h>

// The main window's Open and vantrel-solve both go by this rule.
TEST(PuzzleFile, OtherProgramsFilesAreKnownByTheEndingOfTheirName)
{
    for (const char* path : {"a.sdk", "a.SDK", "a.Ss", "dir/.sdk", "/x/y.txt.ss"}) {
        EXPECT_TRUE(IsForeignPuzzleFile(path)) << path;
    }
    for (const char* path : {"a.txt", "a.sdkx", "a", "sdk", "a.s", "a.sdk/", "a.sdk/b", "a_ss", ""}) {
        EXPECT_FALSE(IsForeignPuzzleFile(path)) << path;
    }
}
