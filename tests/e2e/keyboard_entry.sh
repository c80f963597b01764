#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A whole puzzle typed on a real X server as a person copies one from a
# newspaper: digits, and the arrow keys over the empty cells, which place
# nothing. The grid is read back from the screenshot: every given green,
# every other cell empty, the current cell marked. Then three Ctrl+Z take
# the last three digits back, three Ctrl+Y put them again, H three times
# drops the hint's digit, and a double click on the eye ends the program.
#   keyboard_entry.sh VANTREL ARTIFACTS_DIR
set -euo pipefail
vantrel=$1
E2E_NAME=keyboard_entry E2E_ARTIFACTS=$2
. "$(dirname "$0")/e2e_lib.sh"

puzzle=530070000600195000098000060800060003400803001700020006060000280000419005000080079

ds_start
e2e_log "desktop $DISPLAY ready"
e2e_launch "$vantrel"

eye_lit() { e2e_is_colour $((L + 420 + 92)) $((T - 50 + 112)) 'r > 150 && g < 90 && b < 90'; }
e2e_poll 40 power-on eye_lit
e2e_click $((L + 40)) $((T + 163))
five_lit() { e2e_is_colour $((L + 56 + 165)) $((T + 404 + 33)) 'b > 130 && b > r + 50'; }
e2e_poll 60 palette-lit five_lit
sleep 1.5 # the other buttons light one by one after the 5

# A click on cell (0, 0) gives the main window the keyboard; nothing is
# chosen yet, so it drops nothing.
e2e_click $((L + 121)) $((T + 89))
sleep 0.5

# The 81 cells as the screenshot shows them, in row order: 1 where at least
# 20 bright green digit pixels stand inside the cell's lines, else 0.
grid_shown() {
  convert "$E2E_SHOT" -crop "270x270+$((L + 106))+$((T + 74))" +repage \
    -fx 'g > 0.7 && r < 0.6 && b < 0.6 ? 1 : 0' -depth 8 txt:- |
    awk -F'[,: ()]+' 'NR > 1 && $3 > 128 {
        x = $1 % 30; y = $2 % 30
        if (x >= 4 && x < 26 && y >= 4 && y < 26) n[int($2 / 30) * 9 + int($1 / 30)]++
      }
      END { for (i = 0; i < 81; i++) printf "%d", (n[i] >= 20) }'
}
# The givens of $1 as the same 81 ones and zeros.
pattern() { echo "$1" | sed 's/[1-9]/1/g'; }
grid_is() {
  local shown
  shown=$(grid_shown)
  E2E_MSG="grid shows $shown"
  [ "$shown" = "$(pattern "$1")" ]
}

keys=()
for row in 0 1 2 3 4 5 6 7 8; do
  for col in 0 1 2 3 4 5 6 7 8; do
    digit=${puzzle:$((row * 9 + col)):1}
    [ "$digit" != 0 ] && keys+=("$digit")
    [ "$col" -lt 8 ] && keys+=(Right)
  done
  [ "$row" -lt 8 ] && keys+=(Down Home)
done
e2e_log "typing ${#keys[@]} keys"
xdotool key --delay 120 "${keys[@]}"
e2e_poll 30 typed grid_is "$puzzle"

# The last key left (8, 8) current: its mark is the pale frame inside the cell.
marked() { e2e_is_colour $((L + 106 + 240 + 2)) $((T + 74 + 240 + 15)) 'r > 140 && g > 200 && b > 140'; }
e2e_poll 10 marked marked # once the last drop has landed

# The last three digits typed are the last row's 8, 7 and 9: Ctrl+Z three
# times clears them, Ctrl+Y three times puts them back.
undone=${puzzle:0:72}000000000
xdotool key --delay 700 ctrl+z ctrl+z ctrl+z
e2e_poll 20 undone grid_is "$undone"
xdotool key --delay 700 ctrl+y ctrl+y ctrl+y
e2e_poll 20 redone grid_is "$puzzle"

# H three times: the hint's digit lands green on the cell vantrel-solve
# --hint names.
solve=$(dirname "$vantrel")/../cli/vantrel-solve
hint=$(echo "$puzzle" | "$solve" --lines --hint - | awk -F'\t' 'NR == 2 { print $3 }')
[[ "$hint" =~ ^r([1-9])c([1-9])=([1-9])$ ]] || e2e_fail "vantrel-solve --hint gave '$hint'"
hint_row=$((BASH_REMATCH[1] - 1)) hint_col=$((BASH_REMATCH[2] - 1))
hinted=$(echo "$puzzle" | sed "s/./1/$((hint_row * 9 + hint_col + 1))")
# (One press at a time: xdotool holds a key for half its delay, and a key
# held past the server's autorepeat delay repeats.)
for press in 1 2 3; do
  xdotool key h
  sleep 1.5
done
e2e_poll 20 hint-dropped grid_is "$hinted"
e2e_log "ok: the hint's digit is on ($hint_col, $hint_row)"

e2e_double_click $((L + 420 + 112)) $((T - 50 + 112))
e2e_wait_exit 10
[ "$E2E_EXIT" = 0 ] || e2e_fail "after the double click on the eye: status $E2E_EXIT (wanted 0 within 10 s)"
e2e_log "ok: ended with status 0"
