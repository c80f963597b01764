#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Puzzles in from the keyboard and the clipboard on a real X server: digits
# typed on the grid (with the arrow keys between them), the grid copied with
# Ctrl+C and read back from the X clipboard, a puzzle pasted with Ctrl+V from
# another program (xclip), and a paste that holds no puzzle, which changes
# nothing. Then a double click on the eye ends the program.
#   puzzle_input.sh VANTREL ARTIFACTS_DIR
set -euo pipefail
vantrel=$1
E2E_NAME=puzzle_input E2E_ARTIFACTS=$2
. "$(dirname "$0")/e2e_lib.sh"

ds_start
e2e_log "desktop $DISPLAY ready"
e2e_launch "$vantrel"

eye_lit() { e2e_is_colour $((L + 420 + 92)) $((T - 50 + 112)) 'r > 150 && g < 90 && b < 90'; }
e2e_poll 40 power-on eye_lit

# green COL ROW: a green digit shows in the cell.
green() {
  local count
  count=$(e2e_cell_green "$1" "$2")
  E2E_MSG="$count green pixels in cell ($1,$2)"
  [ "$count" -ge 20 ]
}
empty() { ! green "$1" "$2" && E2E_MSG="cell ($1,$2) empty"; }

# Play, then wait for the palette's buttons to light (blue glass where the
# cover was); a digit typed before then is not dropped, as a click on the
# dark palette is not.
e2e_click $((L + 40)) $((T + 163))
five_lit() { e2e_is_colour $((L + 56 + 165)) $((T + 404 + 33)) 'b > 130 && b > r + 50'; }
e2e_poll 60 palette-lit five_lit
sleep 1.5 # the other buttons light one by one after the 5

# A click on the grid makes the main window the active one (nothing is
# chosen yet, so the click drops nothing).
e2e_click $((L + 121)) $((T + 89))
sleep 0.5 # the window manager hands the focus over
xdotool type --delay 150 5
e2e_poll 20 typed-five green 0 0
# Right only moves: a typed 5 is never dropped again by a move. Then a 7.
xdotool key Right
sleep 1
xdotool type 7
e2e_poll 20 typed-seven green 1 0
e2e_shot
e2e_keep typed

# Ctrl+C: the grid as one line of 81 and a line feed.
xdotool key ctrl+c
copied() {
  local got
  got=$(xclip -selection clipboard -o 2>/dev/null | od -An -c | tr -s ' \n' ' ')
  E2E_MSG="clipboard holds:$got"
  [ "$(xclip -selection clipboard -o 2>/dev/null)" = "57$(printf '%.0s.' $(seq 79))" ]
}
e2e_poll 10 copied copied
e2e_log "ok: $E2E_MSG"

# Another program offers a puzzle with dashes for empty cells.
puzzle='4-----8-5-3----------7------2-----6-----8-4------1-------6-3-7-5--2-----1-4------'
printf '%s\n' "$puzzle" | xclip -selection clipboard
xdotool key ctrl+v
pasted() {
  green 0 0 && green 6 0 && green 8 0 && green 1 1 && empty 1 0 && empty 0 1 || return 1
  E2E_MSG="the pasted givens show green, the typed 7 is gone"
}
e2e_poll 20 pasted pasted
e2e_shot
e2e_keep pasted

# A text that is no puzzle: the grid stays as it is.
printf 'hello\n' | xclip -selection clipboard
xdotool key shift+Insert
sleep 2
e2e_shot
still() { green 0 0 && green 8 0 && empty 1 0 || return 1; E2E_MSG="grid unchanged"; }
still || e2e_fail "after pasting no puzzle: $E2E_MSG"
e2e_log "ok: a paste of no puzzle left the grid as it was"

e2e_double_click $((L + 420 + 112)) $((T - 50 + 112))
e2e_wait_exit 10
[ "$E2E_EXIT" = 0 ] || e2e_fail "after the double click on the eye: status $E2E_EXIT (wanted 0 within 10 s)"
e2e_log "ok: ended with status 0"
