# SPDX-License-Identifier: GPL-3.0-or-later
# Sound effects: decoding per second of audio, CPU while five sounds play,
# start latency. Uses the program's sounds and the sound tests' fixtures.
find_package(Qt6 REQUIRED COMPONENTS Core)
add_executable(sound_bench ${CMAKE_CURRENT_LIST_DIR}/sound_bench.cpp)
target_link_libraries(sound_bench PRIVATE vantrel_sound vantrel_platform_desktop vantrel_platform_pulse benchmark::benchmark
    Qt6::Core)
vantrel_embed_assets(sound_bench)
vantrel_embed_fixtures(sound_bench ${CMAKE_SOURCE_DIR}/tests/sound/fixtures)
