// A failed property ends the run like a crash, so that libFuzzer keeps the
// input that shows it.
#pragma once

#include <cstdio>
#include <cstdlib>

#define FUZZ_CHECK(condition)                                                                   \
    do {                                                                                        \
        if (!(condition)) {                                                                     \
            std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #condition); \
            std::abort();                                                                       \
        }                                                                                       \
    } while (false)

// The harness's own checks need no coverage feedback; tracing their
// comparisons would cost more than the code under test.
#define FUZZ_UNTRACED __attribute__((no_sanitize("coverage")))
