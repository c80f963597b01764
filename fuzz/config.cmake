# SPDX-License-Identifier: GPL-3.0-or-later
# Initial cache of the fuzzing build (cmake -C fuzz/config.cmake ...): clang,
# every source instrumented for libFuzzer's coverage, AddressSanitizer and
# UndefinedBehaviorSanitizer; no tests or benchmarks.
set(CMAKE_CXX_COMPILER clang++ CACHE FILEPATH "")
set(CMAKE_BUILD_TYPE RelWithDebInfo CACHE STRING "")
set(CMAKE_CXX_FLAGS "-fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer" CACHE STRING "")
set(VANTREL_FUZZ ON CACHE BOOL "")
set(VANTREL_TESTS OFF CACHE BOOL "")
set(VANTREL_BENCH OFF CACHE BOOL "")
