// SPDX-License-Identifier: GPL-3.0-or-later
// Runs the search ahead of other work: raises the scheduling priority of the
// calling thread as far as the process is allowed, and puts it back when the
// scope ends. Failures (no privilege) are ignored: the search runs anyway.
#pragma once

class SearchPriority {
public:
    SearchPriority();
    ~SearchPriority();
    SearchPriority(const SearchPriority&) = delete;
    SearchPriority& operator=(const SearchPriority&) = delete;

private:
    int saved_nice_;
    bool raised_ = false;
};
