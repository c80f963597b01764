#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The drop window on a real X server with a compositor and a window manager:
# it only shows. A click on a cell next to a drop still playing reaches the
# grid, and the drop's ripple blends with the grid in every frame, with no
# dark ring or arc around it (a window shape that grew before its paint
# showed pixels the window never painted, black).
#   drop_window.sh VANTREL VANTREL_STAGE ARTIFACTS_DIR
set -euo pipefail
vantrel=$1 stage=$2
E2E_NAME=drop_window E2E_ARTIFACTS=$3
. "$(dirname "$0")/e2e_lib.sh"

# The same drops on the stage, with the refused drop on (3, 3) shot every
# 20 ms from its click to its end: every frame it draws.
{
  echo "until-quiet 20000"
  echo "click fMain bPlay"
  echo "until-quiet 30000"
  echo "click fNumberButtons bNb5"
  echo "click fMain cell 2 0"
  echo "wait 200"
  echo "click fMain cell 3 1"
  echo "until-quiet 10000"
  echo "click fMain cell 4 4"
  echo "until-quiet 10000"
  echo "shot $E2E_WORK/ref-step-00.png"
  echo "click fMain cell 3 3"
  for i in $(seq -w 1 75); do
    echo "shot $E2E_WORK/ref-step-$i.png"
    echo "wait 20"
  done
} >"$E2E_WORK/story.txt"
e2e_stage_refs "$stage"

ds_start
e2e_log "desktop $DISPLAY ready"
e2e_launch "$vantrel"

eye_lit() { e2e_is_colour $((L + 420 + 92)) $((T - 50 + 112)) 'r > 150 && g < 90 && b < 90'; }
e2e_poll 40 power-on eye_lit
e2e_click $((L + 40)) $((T + 163)) # Play
five_lit() { e2e_is_colour $((L + 56 + 165)) $((T + 404 + 33)) 'b > 130 && b > r + 50'; }
e2e_poll 60 palette-lit five_lit
sleep $((2 * E2E_SLOWDOWN)) # the other buttons light one by one after the 5
e2e_click $((L + 56 + 165)) $((T + 404 + 33)) # the 5

# The centre of a cell on the screen.
cell() { echo $((L + 106 + 30 * $1 + 15)) $((T + 74 + 30 * $2 + 15)); }
green() {
  local count
  count=$(e2e_cell_green "$1" "$2")
  E2E_MSG="$count green pixels in cell ($1,$2)"
  [ "$count" -ge 20 ]
}

# Two cells side by side, 0.2 s apart: the second click lands under the
# first drop's window, whose zoom and ripple cover it for 1.4 s.
xdotool mousemove --sync $(cell 2 0) click 1
sleep 0.2
xdotool mousemove --sync $(cell 3 1) click 1
both() { green 2 0 && green 3 1 && E2E_MSG="both 5s placed"; }
e2e_poll 20 next-to-a-drop both

# The drop's frames. Cell (3, 3) lies in the grid's centre box, next to a
# green box and a black one; a 5 at (4, 4) first, so that the 5 dropped
# there is refused (no explosion, whose shake would move the grid).
box="200x200+$((L + 106 + 90 - 85))+$((T + 74 + 90 - 85))" # the drop window of (3, 3)
xdotool mousemove --sync $(cell 4 4) click 1
e2e_poll 20 centre-five green 4 4
# The explosion shakes the console for 3.7 s; then the grid is in place.
sleep $((4 * E2E_SLOWDOWN))
at_rest() { e2e_region_matches "$(ref step-00)" "$box" 20; }
e2e_poll 20 at-rest at_rest
xdotool mousemove --sync $(cell 3 3) click 1
for i in $(seq -w 1 50); do import -silent -window root "$E2E_WORK/frame-$i.miff"; done

# Every frame on the screen must be one the drop draws: a ring or a box of
# pixels it never painted matches none of the stage's frames.
refs=()
for f in "$E2E_WORK"/ref-step-*.ref; do
  convert "$f" -crop "$box" +repage -strip "png:${f%.ref}.box"
  [ "${#refs[@]}" -gt 0 ] && cmp -s "${f%.ref}.box" "${refs[-1]}" && continue
  refs+=("${f%.ref}.box")
done
e2e_log "${#refs[@]} different frames of the drop on the stage"
differing() { compare -metric AE -fuzz 10% "$1" "$2" null: 2>&1 | cut -d' ' -f1 || true; }
matched=0 shown=0
for f in "$E2E_WORK"/frame-*.miff; do
  png=${f%.miff}.png
  convert "$f" -crop "$box" +repage "$png"
  rm -f "$f"
  best=-1 best_diff=""
  # The frames come in order: look from the last one matched on.
  for ((k = matched; k < ${#refs[@]} + matched; k++)); do
    r=$((k % ${#refs[@]}))
    d=$(differing "$png" "${refs[r]}")
    if [ -z "$best_diff" ] || [ "$d" -lt "$best_diff" ]; then best=$r best_diff=$d; fi
    [ "$d" -le 20 ] && break
  done
  [ "$best_diff" -le 20 ] || e2e_fail "$(basename "$png"): $best_diff pixels differ from the nearest of the stage's frames ($(basename "${refs[best]}"))"
  [ "$best" -gt 0 ] && shown=$((shown + 1))
  matched=$best
done
[ "$shown" -ge 10 ] || e2e_fail "only $shown frames of the drop were caught"
e2e_log "ok: $shown frames caught while the drop played, each as the stage draws it"
rm -f "$E2E_WORK"/frame-*.png

e2e_double_click $((L + 420 + 112)) $((T - 50 + 112))
e2e_wait_exit 10
[ "$E2E_EXIT" = 0 ] || e2e_fail "after the double click on the eye: status $E2E_EXIT (wanted 0 within 10 s)"
e2e_log "ok: ended with status 0"
