#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The console on a desktop without a compositor, as many X11 desktops are,
# and with one started, stopped and started again while the program runs:
# the windows' shapes cut the console out, so around the eye, the door, the
# panels and the console no black or stale box shows, whatever the
# compositor does; and a click on a window's transparent pixels reaches the
# window below.
#   compositor.sh VANTREL ARTIFACTS_DIR
# Below the program lies xev's white window, which logs the clicks it gets.
# The composited screen is the reference: where it shows the backdrop's
# white through a window's transparent pixels, every other screenshot must
# show it too.
set -euo pipefail
vantrel=$1
E2E_NAME=compositor E2E_ARTIFACTS=$2
. "$(dirname "$0")/e2e_lib.sh"

ds_start --no-compositor --no-sound
e2e_log "desktop $DISPLAY ready, no compositor"

xev -geometry 1240x960+10+30 -name backdrop -event button >"$E2E_WORK/backdrop.log" 2>&1 &
DS_PIDS+=("$!") # stopped with the desktop
backdrop_shown() { [ -n "$(e2e_window backdrop)" ]; }
ds_wait_for 10 backdrop_shown || e2e_fail "xev's window did not show"

e2e_launch "$vantrel"
eye_x=$((L + 420 + 92)) eye_y=$((T - 50 + 112))
eye_lit() { e2e_is_colour $eye_x $eye_y 'r > 150 && g < 90 && b < 90'; }
e2e_poll 40 power-on eye_lit
main=$(e2e_window fMain)
# The greeting's voice line ends and the console stops typing.
sleep $((6 * E2E_SLOWDOWN))

# Each window's box (src/windows/layout.h) with 8 pixels around it. The eye
# and the main window stand on the backdrop; the others on the main window.
boxes="eye 241x241+$((L + 412))+$((T - 58))
main 716x521+$((L - 8))+$((T - 8))
door 326x346+$((L + 78))+$((T + 46))
console 244x141+$((L + 412))+$((T + 182))
palette 386x76+$((L + 48))+$((T + 396))
commands 246x76+$((L + 412))+$((T + 316))"

shot() {
  xdotool mousemove 5 1015 # the pointer off the console
  sleep $((2 * E2E_SLOWDOWN)) # the repaints after a change of compositor
  ds_shot "$E2E_WORK/$1.png"
}

# The see-through pixels of a box on the reference: the backdrop's white,
# two pixels or more from anything else (a shape's edge, blended on the
# reference, shows its raw colour without a compositor).
see_through() {
  local shot=$1 box=$2
  shift 2
  convert "$E2E_WORK/$shot.png" -crop "$box" +repage -separate -evaluate-sequence min -threshold 97% \
    -morphology Erode Square:2 "$@"
}
see_through_pixels() { see_through "$1" "$2" -format '%[fx:int(mean*w*h+0.5)]' info:; }
# See-through pixels of the reference that are not near white on SHOT: a
# box, black or stale.
stray_pixels() {
  see_through "$1" "$3" png:- |
    convert - \( "$E2E_WORK/$2.png" -crop "$3" +repage -separate -evaluate-sequence min -threshold 80% -negate \) \
      -compose multiply -composite -format '%[fx:int(mean*w*h+0.5)]' info:
}

# Pixels of a box that differ from the reference (beyond the console's
# cursor, which blinks).
changed_pixels() {
  compare -metric AE -fuzz 25% "$E2E_WORK/$1.png[$3]" "$E2E_WORK/$2.png[$3]" null: 2>&1 | cut -d' ' -f1
}

# no_boxes REFERENCE SHOT WHAT
no_boxes() {
  local name box clear stray
  while read -r name box; do
    case $name in
    eye | main)
      clear=$(see_through_pixels "$1" "$box")
      stray=$(stray_pixels "$1" "$2" "$box")
      e2e_log "$3, $name: $stray of the $clear see-through pixels not clear"
      [ "$clear" -ge 1000 ] || e2e_fail "$name: only $clear pixels show the backdrop on the reference"
      [ "$stray" -le 10 ] || e2e_fail "$3: $stray dark pixels around the $name where the backdrop shows through"
      ;;
    *)
      stray=$(changed_pixels "$1" "$2" "$box")
      e2e_log "$3, $name: $stray pixels changed"
      [ "$stray" -le 100 ] || e2e_fail "$3: $stray pixels changed around the $name"
      ;;
    esac
  done <<<"$boxes"
}

# clicks_pass WHAT: clicks on transparent pixels of the main window and of
# the eye reach the backdrop, which then covers the program until it is
# activated again.
clicks=0
clicks_pass() {
  local x y
  for point in "$((L + 5)) $((T + 5))" "$((L + 420 + 4)) $((T - 50 + 4))"; do
    read -r x y <<<"$point"
    e2e_click "$x" "$y"
    clicks=$((clicks + 1))
    ds_wait_for $((10 * E2E_SLOWDOWN)) grep -q "root:($x,$y)" "$E2E_WORK/backdrop.log" ||
      e2e_fail "$1: the click at $x,$y did not reach the window below"
  done
  e2e_log "ok: $1: clicks on transparent pixels reached the window below"
  xdotool windowactivate --sync "$main"
  ds_wait_for $((10 * E2E_SLOWDOWN)) eye_lit_now || e2e_fail "$1: the program did not come back above the backdrop"
}
eye_lit_now() { e2e_shot && eye_lit; }

shot bare
clicks_pass "without a compositor"

ds_start_compositor || e2e_fail "xcompmgr did not start"
e2e_log "compositor started"
shot composited
eye_lit_now || e2e_fail "composited: $E2E_MSG"
# The reference holds what it should: the main window's cut corner shows
# the backdrop, its top edge's shadow blends with it.
e2e_is_colour $((L + 5)) $((T + 5)) 'r == 255 && g == 255 && b == 255' || e2e_fail "composited, corner: $E2E_MSG"
e2e_is_colour $((L + 200)) $((T + 1)) 'r >= 160 && r <= 172' || e2e_fail "composited, shadow: $E2E_MSG"
no_boxes composited bare "without a compositor"

ds_stop_compositor
e2e_log "compositor stopped"
shot stopped
no_boxes composited stopped "compositor stopped"
clicks_pass "compositor stopped"

ds_start_compositor || e2e_fail "xcompmgr did not start again"
e2e_log "compositor started again"
shot again
no_boxes composited again "compositor started again"
clicks_pass "compositor started again"

e2e_double_click $eye_x $eye_y
e2e_wait_exit 10
[ "$E2E_EXIT" = 0 ] || e2e_fail "after the double click on the eye: status $E2E_EXIT (wanted 0 within 10 s)"
e2e_log "ok: ended with status 0"
