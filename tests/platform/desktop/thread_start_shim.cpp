// SPDX-License-Identifier: GPL-3.0-or-later
// pthread_create, put in front of the C library's by this test program (the
// C++ library's std::thread calls it through the program's own definition),
// so that a test can make the next thread fail to start, as on a system out
// of threads or memory.
#include <dlfcn.h>
#include <pthread.h>

#include <atomic>
#include <cerrno>

#include "thread_start_shim.h"

namespace {
std::atomic<bool> fail_next{false};
}

void FailNextThreadStart()
{
    fail_next = true;
}

extern "C" int pthread_create(pthread_t* thread, const pthread_attr_t* attr, void* (*start)(void*), void* arg)
{
    using Create = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);
    static const auto real = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
    if (fail_next.exchange(false)) return EAGAIN;
    return real(thread, attr, start, arg);
}
