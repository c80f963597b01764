#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program in the middle of a search that would run for ages, on a
# real X server (Xvfb with xcompmgr, openbox and PulseAudio on a null sink):
# the windows still repaint, the console still types, clicks meanwhile
# change nothing, and the eye's double click, Alt+F4 on the main window and
# SIGTERM each end the program within two seconds, with status 0. Escape
# stops the search: the grid comes back as it was, the controls light, and
# the program goes on. Three clicks on Open during the search open one
# dialog once it stops, and no other after it is answered.
#   long_search.sh VANTREL VANTREL_STAGE ARTIFACTS_DIR
set -euo pipefail
vantrel=$1 stage=$2
E2E_NAME=long_search E2E_ARTIFACTS=$3
. "$(dirname "$0")/e2e_lib.sh"

# No completion exists: the last cell can only hold the 9 that its row has
# already. The search finds that out only there, after every way of filling
# the cells before it, which would take it ages.
grid=$E2E_WORK/endless.txt
printf '%s\r\n' 000000001 000000002 000000003 000000004 000000005 000000006 000000007 000000008 900000000 >"$grid"

# The stage's pictures of the console opened and of the grid loaded.
e2e_story_loaded "$grid" >"$E2E_WORK/story.txt"
e2e_stage_refs "$stage"

ds_start
e2e_log "desktop $DISPLAY ready"

# Screen places of src/windows/layout.h, written out for the real desktop.
grid_region="270x270+$((L + 106))+$((T + 74))"
eye_lit() { e2e_is_colour $((L + 420 + 92)) $((T - 50 + 112)) 'r > 150 && g < 90 && b < 90'; }
opened() {
  e2e_region_matches "$(ref open)" "370x60+$((L + 56))+$((T + 404))" 10 || { E2E_MSG="palette: $E2E_MSG"; return 1; }
  e2e_region_matches "$(ref open)" "230x60+$((L + 420))+$((T + 324))" 10 || { E2E_MSG="command panel: $E2E_MSG"; return 1; }
}
loaded() { e2e_region_matches "$(ref loaded)" "$grid_region" 10; }
dialog_shown() { [ -n "$(xdotool search --onlyvisible --name '^Open a grid$' 2>/dev/null)" ]; }
# The open dialogs made, shown or not yet.
dialogs_made() { { xdotool search --name '^Open a grid$' 2>/dev/null || true; } | wc -l; }
click_play() { e2e_click $((L + 40)) $((T + 163)); }
click_ignation() { e2e_click $((L + 420 + 193)) $((T + 324 + 35)); }

# searching: the program started, the console opened, the grid loaded
# through the open dialog and Ignation pressed a few seconds ago.
searching() {
  e2e_launch "$vantrel"
  e2e_poll 40 power-on eye_lit
  click_play
  e2e_poll 60 open opened
  e2e_click $((L + 420 + 37)) $((T + 324 + 35))
  ds_wait_for 30 dialog_shown || e2e_fail "no open dialog"
  xdotool type --delay 20 "$grid"
  xdotool key Return
  e2e_poll 30 loaded loaded
  click_ignation
  sleep 3
  kill -0 "$E2E_APP_PID" 2>/dev/null || e2e_fail "the program ended by itself during the search"
  e2e_log "ok: searching"
}

# ended WHAT: status 0 within two seconds of WHAT.
ended() {
  e2e_wait_exit 2
  [ "$E2E_EXIT" = 0 ] || e2e_fail "$1 during the search: status $E2E_EXIT (wanted 0 within 2 s)"
  e2e_log "ok: $1 ended the program during the search with status 0"
}

searching
# Clicks meanwhile wait for the search's end: Play, a cell, Ignation again.
click_play
e2e_click $((L + 121)) $((T + 89))
click_ignation
# Iconified and shown again, the windows have to paint themselves anew.
main=$(e2e_window fMain)
e2e_shot
e2e_region_matches "$(ref loaded)" "$grid_region" 10 || e2e_fail "the grid before iconifying: $E2E_MSG"
xdotool windowminimize --sync "$main"
e2e_poll 30 iconified eval '! e2e_region_matches "$(ref loaded)" "$grid_region" 10'
xdotool windowactivate --sync "$main" 2>/dev/null || xdotool windowmap --sync "$main"
e2e_poll 60 repainted loaded
e2e_double_click $((L + 420 + 112)) $((T - 50 + 112))
ended "a double click on the eye"

searching
xdotool windowactivate --sync "$(e2e_window fMain)" key alt+F4
ended "Alt+F4 on the main window"

searching
kill -TERM "$E2E_APP_PID"
ended "SIGTERM"

# The console types on during the search ("Starting resolution" after its
# wipe), and Escape stops the search.
console_region="228x125+$((L + 420))+$((T + 190))"
console_typed() {
  ! e2e_region_matches "$(ref loaded)" "$console_region" 50 && E2E_MSG="the console changed"
}
searching
e2e_shot
console_typed || e2e_fail "the console typed nothing during the search: $E2E_MSG"
e2e_log "ok: the console typed during the search"
e2e_keep typing
cp "$E2E_SHOT" "$E2E_WORK/during.miff"
xdotool key Escape
# The commands light again, the grid is the puzzle, and the console has a
# new line: the report of the stop.
stopped() {
  opened || return 1
  loaded || { E2E_MSG="grid: $E2E_MSG"; return 1; }
  e2e_region_matches "$E2E_WORK/during.miff" "$console_region" 50 && { E2E_MSG="no new console line"; return 1; }
  E2E_MSG="commands lit, grid as loaded, the stop reported"
}
e2e_poll 5 stopped stopped
kill -0 "$E2E_APP_PID" 2>/dev/null || e2e_fail "the program ended on Escape"
e2e_double_click $((L + 420 + 112)) $((T - 50 + 112))
ended "a double click on the eye after Escape"

# Clicks on Open while the search runs wait for its end, as every click
# does; the first then opens the dialog, which blocks the console, and the
# others are dropped as clicks on a blocked window: one dialog, and none
# after it is answered.
searching
for _ in 1 2 3; do
  e2e_click $((L + 420 + 37)) $((T + 324 + 35))
  sleep 0.2
done
xdotool key Escape
ds_wait_for 10 dialog_shown || e2e_fail "no open dialog after the search stopped"
sleep 2
made=$(dialogs_made)
[ "$made" = 1 ] || e2e_fail "$made open dialogs after three clicks on Open during the search"
xdotool key ctrl+a type --delay 20 "$grid"
xdotool key Return
sleep 2
made=$(dialogs_made)
[ "$made" = 0 ] || { e2e_shot; e2e_keep second-dialog; e2e_fail "$made open dialogs after the first was answered"; }
e2e_poll 30 loaded-after-the-clicks loaded
e2e_log "ok: one open dialog for the clicks made during the search"
e2e_double_click $((L + 420 + 112)) $((T - 50 + 112))
ended "a double click on the eye after the dialog"
