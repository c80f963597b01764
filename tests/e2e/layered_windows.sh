#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The layered windows on a real X server with a compositor and a window
# manager: per-pixel blending with what lies below, clicks through
# transparent pixels, and the satellites' stay-on-top switched with the
# program's activation.
#   layered_windows.sh VANTREL ARTIFACTS_DIR
# Below the program lies xev's white window, which logs the clicks it gets.
set -euo pipefail
vantrel=$1
E2E_NAME=layered_windows E2E_ARTIFACTS=$2
. "$(dirname "$0")/e2e_lib.sh"

ds_start --no-sound
e2e_log "desktop $DISPLAY ready"

xev -geometry 1100x900+90+60 -name backdrop -event button >"$E2E_WORK/backdrop.log" 2>&1 &
DS_PIDS+=("$!")   # stopped with the desktop
backdrop_shown() { [ -n "$(e2e_window backdrop)" ]; }
ds_wait_for 10 backdrop_shown || e2e_fail "xev's window did not show"
backdrop=$(e2e_window backdrop)

e2e_launch "$vantrel"
# The eye stands at 420,-50 from the main window (src/windows/layout.h).
eye_x=$((L + 420 + 92)) eye_y=$((T - 50 + 112))
eye_lit() { e2e_is_colour $eye_x $eye_y 'r > 150 && g < 90 && b < 90'; }
e2e_poll 40 power-on eye_lit
main=$(e2e_window fMain)
hal=$(e2e_window fHAL)

# The main window's top edge: fully transparent at the cut corner (5, 5), a
# shadow line of alpha 89/255 black at (200, 1), opaque metal at (200, 3).
blended() {
  e2e_is_colour $((L + 5)) $((T + 5)) 'r == 255 && g == 255 && b == 255' || { E2E_MSG="cut corner: $E2E_MSG"; return 1; }
  # 255 * (1 - 89/255) = 166 over white; a server without compositing
  # would show the raw pixel, black.
  e2e_is_colour $((L + 200)) $((T + 1)) 'r >= 160 && r <= 172 && g == r && b == r' || { E2E_MSG="shadow: $E2E_MSG"; return 1; }
  e2e_is_colour $((L + 200)) $((T + 3)) 'r == 193 && g == 199 && b == 208' || { E2E_MSG="opaque edge: $E2E_MSG"; return 1; }
  E2E_MSG="corner shows the window below, the shadow blends with it, the edge is opaque"
}
e2e_poll 10 blended blended

# The window manager's view of the eye: above the others or not.
pinned() { xprop -id "$hal" _NET_WM_STATE | grep -q _NET_WM_STATE_ABOVE; }

# Active: the satellites stay on top. Raised above the main window, the
# backdrop covers it but not the eye.
ds_wait_for 10 pinned || e2e_fail "the eye is not kept above while the program is active ($(xprop -id "$hal" _NET_WM_STATE))"
xdotool windowraise "$backdrop"
covered_but_eye() {
  e2e_is_colour $((L + 200)) $((T + 3)) 'r == 255 && g == 255 && b == 255' || { E2E_MSG="main window: $E2E_MSG"; return 1; }
  eye_lit || { E2E_MSG="eye: $E2E_MSG"; return 1; }
  E2E_MSG="backdrop over the main window, the eye above it"
}
e2e_poll 10 eye-stays-on-top covered_but_eye

# A click on the transparent corner reaches the backdrop, which becomes the
# active window: the program is deactivated and lets its satellites go.
e2e_click $((L + 5)) $((T + 5))
ds_wait_for 10 grep -q "root:($((L + 5)),$((T + 5)))" "$E2E_WORK/backdrop.log" ||
  e2e_fail "the click on the transparent corner did not reach the window below: $(cat "$E2E_WORK/backdrop.log")"
e2e_log "ok: the click on the transparent corner reached the window below"
ds_wait_for 10 eval '! pinned' ||
  e2e_fail "the eye is still kept above after the program lost activation"
eye_covered() { e2e_is_colour $eye_x $eye_y 'r == 255 && g == 255 && b == 255'; }
e2e_poll 10 eye-below-backdrop eye_covered

# Back to the program: its windows come up and the satellites stay on top again.
xdotool windowactivate "$main"
ds_wait_for 10 pinned || e2e_fail "the eye is not kept above after the program was activated again"
uncovered() {
  eye_lit || { E2E_MSG="eye: $E2E_MSG"; return 1; }
  e2e_is_colour $((L + 200)) $((T + 3)) 'r == 193 && g == 199 && b == 208' || { E2E_MSG="main window: $E2E_MSG"; return 1; }
  E2E_MSG="main window and eye above the backdrop"
}
e2e_poll 10 activated-again uncovered
# Nothing moved while it was switched.
[ "$(e2e_window_place "$hal")" = "$((L + 420)) $((T - 50))" ] || e2e_fail "the eye moved to $(e2e_window_place "$hal")"

e2e_double_click $eye_x $eye_y
e2e_wait_exit 10
[ "$E2E_EXIT" = 0 ] || e2e_fail "after the double click on the eye: status $E2E_EXIT (wanted 0 within 10 s)"
e2e_log "ok: ended with status 0"
