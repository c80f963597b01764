# SPDX-License-Identifier: GPL-3.0-or-later
# Vantrel: the two commands of the quick start, and the rest.
#   make run        install what is missing, build, start the program (with
#                   no display: say so and show the demo instead)
#   make test       install what is missing, build, run every test: the suite
#                   again under AddressSanitizer and UBSan, its threaded part
#                   under ThreadSanitizer, each fuzzer for a minute, then the
#                   suite; each part says how long it took
#   make test-asan  the suite under AddressSanitizer and UBSan (build-asan)
#   make test-tsan  the threaded part of the suite and the end-to-end tests
#                   under ThreadSanitizer (build-tsan), with a TSAN_SOAK_MINUTES
#                   soak of the real desktop on TSAN_SOAK_SEED
#   make fuzz       each fuzzer for FUZZ_SECONDS, JOBS at a time (build-fuzz, clang);
#                   with FUZZ_RUNS, until that many executions or FUZZ_SECONDS
#   make soak       the monkey soak for a simulated day, on a fresh seed
#   make soak-desktop  the monkey on the real program on a private desktop
#                   for MINUTES (10), on SEED (else a fresh one)
#   make demo       the user story under the simulated clock, as an animated
#                   GIF and screenshots in build/demo/
#   make package    the Debian package (debian/, dpkg-buildpackage) in
#                   build/packages/, checked by lintian
#   make bench      the benchmarks, with the figures of the real desktop
#   make format     rewrite the C++ files in the house style (.clang-format);
#                   make test fails on any drift from it
#                   and on an include past the platform's interfaces
#                   (tools/check-layering)
BUILD   ?= build
JOBS    ?= $(shell nproc)
CMAKE_FLAGS ?=
ASAN_BUILD   ?= build-asan
TSAN_BUILD   ?= build-tsan
TSAN_SOAK_MINUTES ?= 3
# A fixed seed, so that a test run fails only on a change: fresh seeds are
# for make soak-desktop. (This one found the focus left in a dialog's list.)
TSAN_SOAK_SEED ?= 32067
FUZZ_BUILD   ?= build-fuzz
FUZZ_SECONDS ?= 300
FUZZ_RUNS    ?=
SOAK_MINUTES ?= 1440
MINUTES ?= 10
SEED    ?=
SANITIZE = -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer
TSAN = -fsanitize=thread -fno-omit-frame-pointer -O1 -g
# What runs under ThreadSanitizer: the tests of the folders with threads in
# them (by their folder's label), and only what they need is built.
TSAN_LABELS = ^(imaging|render|sound|platform|windows|stage|e2e)$$
TSAN_TARGETS = vantrel vantrel-stage vantrel-solve imaging_tests render_tests sound_tests platform_tests \
               platform_stage_tests realtime_tests sound_device_tests window_tests desktop_tests

.PHONY: all deps configure build run test bench demo package clean test-asan test-tsan fuzz soak soak-desktop format

all: build

deps:
	@tools/install-deps

$(BUILD)/build.ninja:
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)

configure: deps $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@tools/run-vantrel $(BUILD)

# The sanitizer runs and the fuzzers come first, so that the suite's own CTest
# summary closes the output. Each step says how long it took.
test: deps
	@tools/timed-step build $(MAKE) --no-print-directory build
	@tools/timed-step test-asan $(MAKE) --no-print-directory test-asan
	@tools/timed-step test-tsan $(MAKE) --no-print-directory test-tsan
	@tools/timed-step fuzz $(MAKE) --no-print-directory fuzz FUZZ_SECONDS=60
	@tools/timed-step suite ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

$(ASAN_BUILD)/build.ninja:
	cmake -S . -B $(ASAN_BUILD) -G Ninja -DVANTREL_BENCH=OFF -DCMAKE_CXX_FLAGS="$(SANITIZE)" $(CMAKE_FLAGS)

# The soak runs ten simulated minutes here: the sanitizers watch each action.
test-asan: deps $(ASAN_BUILD)/build.ninja
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	VANTREL_SOAK_MINUTES=10 UBSAN_OPTIONS=print_stacktrace=1 \
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/sanitizers/lsan.supp:print_suppressions=0 \
	    ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)

$(TSAN_BUILD)/build.ninja:
	cmake -S . -B $(TSAN_BUILD) -G Ninja -DVANTREL_BENCH=OFF -DCMAKE_CXX_FLAGS="$(TSAN)" $(CMAKE_FLAGS)

# Any report fails its test: the programs end with status 66 at the first
# one. Only what stays inside the system's libraries is suppressed.
test-tsan: deps $(TSAN_BUILD)/build.ninja
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target $(TSAN_TARGETS)
	TSAN_OPTIONS="suppressions=$(CURDIR)/tests/sanitizers/tsan.supp halt_on_error=1 exitcode=66 second_deadlock_stack=1" \
	VANTREL_DESKTOP_SOAK_MINUTES=$(TSAN_SOAK_MINUTES) VANTREL_DESKTOP_SOAK_SEED=$(TSAN_SOAK_SEED) \
	    ctest --test-dir $(TSAN_BUILD) --output-on-failure -j $(JOBS) -L '$(TSAN_LABELS)'

$(FUZZ_BUILD)/build.ninja:
	cmake -C fuzz/config.cmake -S . -B $(FUZZ_BUILD) -G Ninja

fuzz: deps $(FUZZ_BUILD)/build.ninja
	cmake --build $(FUZZ_BUILD) --target fuzzers -j $(JOBS)
	FUZZ_JOBS=$(JOBS) FUZZ_RUNS=$(FUZZ_RUNS) fuzz/run $(FUZZ_BUILD) $(FUZZ_SECONDS)

soak: build
	VANTREL_SOAK_MINUTES=$(SOAK_MINUTES) \
	VANTREL_SOAK_SEED=$${VANTREL_SOAK_SEED:-$$(od -An -N4 -tu4 /dev/urandom | tr -d ' ')} \
	QT_QPA_PLATFORM=offscreen $(BUILD)/tests/soak/soak_tests

soak-desktop: build
	VANTREL_DESKTOP_SOAK_SEED=$(SEED) \
	    tests/e2e/desktop_soak.sh $(BUILD)/src/windows/vantrel $(BUILD)/e2e-artifacts $(MINUTES)

bench: build
	@tools/run-benchmarks $(BUILD)

format: deps
	@tools/check-format --fix

demo: build
	@tools/run-demo $(BUILD)

# dpkg-buildpackage on a copy of the tree; lintian must find nothing above info.
package: deps
	JOBS=$(JOBS) tools/build-package $(BUILD)/packages $(BUILD)/package-work
	lintian --fail-on error,warning --info --display-info $(BUILD)/packages/vantrel_*.changes

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(FUZZ_BUILD)
