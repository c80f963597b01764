// SPDX-License-Identifier: GPL-3.0-or-later
#include "solver/search_priority.h"

#include <cerrno>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Whether a scope of this thread is open already.
thread_local bool held = false;

} // namespace

SearchPriority::SearchPriority()
{
    if (held) {
        return;
    }
    held = true;
    outermost_ = true;
    // On Linux the nice value belongs to the thread, addressed by its id.
    thread_ = static_cast<id_t>(syscall(SYS_gettid));
    errno = 0;
    saved_nice_ = getpriority(PRIO_PROCESS, thread_);
    if (errno != 0) {
        return;
    }
    // The strongest ordinary priority; an unprivileged process gets as far as
    // its limit allows, which may be nothing at all.
    int target = -20;
    rlimit limit{};
    if (geteuid() != 0 && getrlimit(RLIMIT_NICE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        target = 20 - static_cast<int>(limit.rlim_cur);
    }
    if (target < saved_nice_ && setpriority(PRIO_PROCESS, thread_, target) == 0) {
        raised_ = true;
    }
}

SearchPriority::~SearchPriority()
{
    if (!outermost_) {
        return;
    }
    held = false;
    if (raised_) {
        setpriority(PRIO_PROCESS, thread_, saved_nice_);
    }
}
