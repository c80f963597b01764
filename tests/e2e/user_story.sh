#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program on a real X server, used as a user would: power-on, Play,
# a 5 dropped on the grid through the open door, Ignation and the reveal,
# then a double click on the eye ends it.
#   user_story.sh VANTREL VANTREL_STAGE ARTIFACTS_DIR [--no-sound]
# The desktop is Xvfb with xcompmgr, openbox and PulseAudio on a null sink.
# With --no-sound there is no sound server at all: the sounds play silently
# on the clock, and the chains that wait for their ends still run (power-on,
# Play and the door's opening are checked); then vantrel --quick, with less
# animation, comes to rest on the same pictures after power-on and Play.
# What the windows show is checked on screenshots: colours at known places,
# and regions compared with the stage's pictures of the same moments (the
# stage composes the same windows at the same places).
set -euo pipefail
vantrel=$1 stage=$2
E2E_NAME=user_story E2E_ARTIFACTS=$3
sound=${4:-}
[ "$sound" = --no-sound ] && E2E_NAME=no_sound_server
. "$(dirname "$0")/e2e_lib.sh"

# Reference pictures of the same user story under the simulated clock.
{
  e2e_story_opened --poweron
  cat <<EOF
click fNumberButtons bNb5
click fMain cell 0 0
until-quiet 30000
shot $E2E_WORK/ref-drop.png
click fCommandButtons bIgnation
until-quiet 30000
shot $E2E_WORK/ref-solved.png
console
EOF
} >"$E2E_WORK/story.txt"
e2e_stage_refs "$stage"
grep -q 'SetValues count : 457' "$E2E_WORK/story.out" || e2e_fail "the stage's story did not solve the grid"

ds_start $sound
e2e_log "desktop $DISPLAY ready"
e2e_launch "$vantrel"

# The screen points below are the places of src/windows/layout.h (the
# windows' offsets from the main window, the buttons, the grid at 106,74),
# written out for the real desktop.
# Console lines: 13 pixels high, the first at 4 pixels from its top.
console_line() { echo "228x13+$((L + 420))+$((T + 190 + 4 + 13 * $1))"; }
eye_lit() { e2e_is_colour $((L + 420 + 92)) $((T - 50 + 112)) 'r > 150 && g < 90 && b < 90'; }

# Windows where they belong: main window centred, the others around it.
ds_wait_for 20 e2e_placed $L $T || e2e_fail "windows not in place: $E2E_MSG"
e2e_log "ok: windows in place"

powered_on() {
  eye_lit || return 1
  # Both round buttons carry their halo, as on the stage.
  e2e_region_matches "$(ref poweron)" "50x50+$((L + 15))+$((T + 14))" 10 || { E2E_MSG="OFF: $E2E_MSG"; return 1; }
  e2e_region_matches "$(ref poweron)" "50x50+$((L + 15))+$((T + 138))" 10 || { E2E_MSG="PLAY: $E2E_MSG"; return 1; }
  e2e_region_matches "$(ref poweron)" "$(console_line 2)" 0 || { E2E_MSG="console: $E2E_MSG"; return 1; }
  E2E_MSG="eye lit, halos on, console reads Press PLAY to start"
}
e2e_poll 40 power-on powered_on

# Play: the door opens and the palette and the command panel light up.
e2e_click $((L + 40)) $((T + 163))
opened() {
  e2e_region_matches "$(ref open)" "270x270+$((L + 106))+$((T + 74))" 10 || { E2E_MSG="grid: $E2E_MSG"; return 1; }
  e2e_region_matches "$(ref open)" "370x60+$((L + 56))+$((T + 404))" 10 || { E2E_MSG="palette: $E2E_MSG"; return 1; }
  e2e_region_matches "$(ref open)" "230x60+$((L + 420))+$((T + 324))" 10 || { E2E_MSG="command panel: $E2E_MSG"; return 1; }
  e2e_region_matches "$(ref open)" "$(console_line 1)" 0 || { E2E_MSG="console: $E2E_MSG"; return 1; }
  E2E_MSG="grid uncovered, palette and commands lit, console reads Press IGNATION"
}
e2e_poll 60 door-open opened

if [ "$sound" != --no-sound ]; then
  # 5 on the palette, then cell (0, 0), through the door's transparent pixels.
  e2e_click $((L + 56 + 165)) $((T + 404 + 33))
  sleep 0.3
  e2e_click $((L + 121)) $((T + 89))
  dropped() {
    local green
    green=$(e2e_cell_green 0 0)
    E2E_MSG="$green green pixels in cell (0,0)"
    [ "$green" -ge 40 ] || return 1
    e2e_region_matches "$(ref drop)" "30x30+$((L + 106))+$((T + 74))" 10 || { E2E_MSG="cell (0,0): $E2E_MSG"; return 1; }
    # The shake is over and left the main window where it was.
    [ "$(e2e_window_place "$(e2e_window fMain)")" = "$L $T" ] || { E2E_MSG="main window moved to $(e2e_window_place "$(e2e_window fMain)")"; return 1; }
    E2E_MSG="green 5 in cell (0,0), $green green pixels"
  }
  e2e_poll 30 green-five dropped

  # Ignation: the search, then the reveal of the 80 other cells in white.
  e2e_click $((L + 420 + 193)) $((T + 324 + 35))
  solved() {
    local white missing=0 i=0
    for white in $(e2e_grid_white); do
      # Cell (0, 0) keeps its green 5; every other cell shows a white digit.
      if [ $i -gt 0 ] && [ "$white" -lt 5 ]; then missing=$((missing + 1)); fi
      i=$((i + 1))
    done
    E2E_MSG="$missing of 80 cells without a white digit"
    [ $i -eq 81 ] && [ $missing -eq 0 ] || return 1
    e2e_region_matches "$(ref solved)" "$(console_line 1)" 0 || { E2E_MSG="console, second line: $E2E_MSG"; return 1; }
    E2E_MSG="80 white digits, console reads SetValues count : 457"
  }
  e2e_poll 60 solved solved
fi

# A double click on the eye ends the program at once, with status 0.
e2e_double_click $((L + 420 + 112)) $((T - 50 + 112))
e2e_wait_exit 10
[ "$E2E_EXIT" = 0 ] || e2e_fail "after the double click on the eye: status $E2E_EXIT (wanted 0 within 10 s)"
e2e_log "ok: ended with status 0"

if [ "$sound" = --no-sound ]; then
  # Quick: a few steps a sequence, and the console rests as it did.
  e2e_launch "$vantrel" --quick
  ds_wait_for 20 e2e_placed $L $T || e2e_fail "quick: windows not in place: $E2E_MSG"
  e2e_poll 40 quick-power-on powered_on
  e2e_click $((L + 40)) $((T + 163))
  e2e_poll 60 quick-door-open opened
  e2e_double_click $((L + 420 + 112)) $((T - 50 + 112))
  e2e_wait_exit 10
  [ "$E2E_EXIT" = 0 ] || e2e_fail "quick, after the double click on the eye: status $E2E_EXIT (wanted 0 within 10 s)"
  e2e_log "ok: quick, ended with status 0"
fi
