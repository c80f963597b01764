// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the search ahead of other work: raises the scheduling priority of the
// calling thread as far as the process is allowed, and puts it back when the
// scope ends. Failures (no privilege) are ignored: the search runs anyway.
//
// Only the outermost scope of a thread changes anything: a thread that runs
// many searches (a worker of vantrel-solve) holds one around them all, and the
// scope of each search then costs no system call.
#pragma once

#include <sys/types.h>

class SearchPriority {
public:
    SearchPriority();
    ~SearchPriority();
    SearchPriority(const SearchPriority&) = delete;
    SearchPriority& operator=(const SearchPriority&) = delete;

private:
    bool outermost_ = false;
    id_t thread_ = 0;
    int saved_nice_ = 0;
    bool raised_ = false;
};
