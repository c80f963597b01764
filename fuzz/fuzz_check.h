// SPDX-License-Identifier: GPL-3.0-or-later
// A failed property ends the run like a crash, so that libFuzzer keeps the
// input that shows it. The message goes where the sanitizers report, which
// stays open when a fuzzer runs with the target's stderr closed.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <sanitizer/common_interface_defs.h>

#define FUZZ_CHECK(condition)                                                                                          \
    do {                                                                                                               \
        if (!(condition)) {                                                                                            \
            char message_[512];                                                                                        \
            std::snprintf(message_, sizeof message_, "%s:%d: property failed: %s", __FILE__, __LINE__, #condition);    \
            __sanitizer_report_error_summary(message_);                                                                \
            std::abort();                                                                                              \
        }                                                                                                              \
    } while (false)

// The harness's own checks need no coverage feedback; tracing their
// comparisons would cost more than the code under test.
#define FUZZ_UNTRACED __attribute__((no_sanitize("coverage")))
