# SPDX-License-Identifier: GPL-3.0-or-later
# A frame of the largest window next to a plain copy of the same bytes.
add_executable(frame_bench ${CMAKE_CURRENT_LIST_DIR}/frame_bench.cpp)
target_link_libraries(frame_bench PRIVATE vantrel_imaging benchmark::benchmark)
