# SPDX-License-Identifier: GPL-3.0-or-later
# The simulated clock under a sequence-heavy load.
add_executable(simulated_clock_bench ${CMAKE_CURRENT_LIST_DIR}/simulated_clock_bench.cpp)
target_link_libraries(simulated_clock_bench PRIVATE vantrel_render_core vantrel_platform_stage benchmark::benchmark_main)
