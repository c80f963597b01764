#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every dialog and message box above the console's panels, on a real X
# server (Xvfb with openbox and xcompmgr), each answered with a click on its
# own button: the message for a puzzle file that is a folder (named on the
# command line), the Save dialog, and its question before it replaces a file.
# Nothing of the console covers a dialog (the screen shows the dialog's own
# picture where it stands), and each click does what its button says.
#   dialogs.sh VANTREL ARTIFACTS_DIR
set -euo pipefail
vantrel=$1
E2E_NAME=dialogs E2E_ARTIFACTS=$2
. "$(dirname "$0")/e2e_lib.sh"

ds_start --no-sound
e2e_log "desktop $DISPLAY ready"
cd "$E2E_WORK"
mkdir folder
e2e_launch "$vantrel" "$E2E_WORK/folder"

eye_lit() { e2e_is_colour $((L + 420 + 92)) $((T - 50 + 112)) 'r > 150 && g < 90 && b < 90'; }
e2e_poll 40 power-on eye_lit

# The one dialog window of the program: a window of its class that is none
# of the six (they carry their names as their window role).
DIALOG=""
dialog_up() {
  local id
  for id in $(e2e_program_windows) $(xdotool search --onlyvisible --name "${1:-.}" 2>/dev/null || true); do
    xprop -id "$id" _NET_WM_WINDOW_TYPE 2>/dev/null | grep -q _NET_WM_WINDOW_TYPE_DIALOG || continue
    DIALOG=$id
    E2E_MSG="dialog $id: $(xdotool getwindowname "$id")"
    return 0
  done
  E2E_MSG="no dialog"
  return 1
}
dialog_gone() { ! dialog_up && E2E_MSG="no dialog"; }
# The dialog's place on the screen and its size: DX DY DW DH (xwininfo's
# absolute corner: xdotool's place of a framed window is off by its title).
dialog_geometry() {
  read -r DX DY DW DH < <(xwininfo -id "$DIALOG" |
    awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
         /Width:/ { w = $NF } /Height:/ { h = $NF } END { print x, y, w, h }')
}
# Nothing covers the dialog: the screen where it stands is its own picture.
uncovered() {
  dialog_geometry
  import -silent -window "$DIALOG" "$E2E_WORK/own.miff"
  local diff
  diff=$(compare -metric AE -fuzz 10% "$E2E_SHOT[${DW}x${DH}+${DX}+${DY}]" "$E2E_WORK/own.miff" null: 2>&1 | cut -d' ' -f1)
  E2E_MSG="$diff pixels of the dialog's ${DW}x${DH} differ on the screen"
  [ "$diff" -le 50 ] 2>/dev/null
}
# click_in DX_FROM_RIGHT DY_FROM_BOTTOM: a click on the dialog's button there.
click_in() { e2e_click $((DX + DW - $1)) $((DY + DH - $2)); }

# PLAY: once the controls are lit, the folder named on the command line is
# opened, which it cannot be: the message box says why.
e2e_click $((L + 40)) $((T + 163))
e2e_poll 60 message dialog_up
sleep 0.5
e2e_poll 5 message-uncovered uncovered
click_in 52 24 # OK
e2e_poll 10 message-answered dialog_gone

# Save: a name typed, then a click on the dialog's Save button.
save_dialog() {
  e2e_click $((L + 420 + 89)) $((T + 324 + 35))
  e2e_poll 20 "save-dialog-$1" dialog_up '^Save the grid$'
  sleep 0.5
  e2e_poll 5 "save-uncovered-$1" uncovered
  xdotool type --delay 30 saved.txt
  sleep 0.3
  # A click on the "File name:" label closes the name's completion list (a
  # click meant for Save would only close it), then one on Save.
  e2e_click $((DX + 40)) $((DY + DH - 54))
  sleep 0.3
  click_in 53 54 # Save
}
save_dialog first
e2e_poll 10 saved eval '[ -s "$E2E_WORK/saved.txt" ] && ! dialog_up'
[ "$(wc -l <"$E2E_WORK/saved.txt")" = 9 ] || e2e_fail "saved.txt is not nine lines: $(od -c "$E2E_WORK/saved.txt" | head -3)"
e2e_log "ok: the Save button saved the grid"

# Again to the same name: the dialog asks before it replaces the file.
printf 'kept\n' >"$E2E_WORK/saved.txt"
save_dialog again
# The question: a small dialog over the Save dialog.
question() {
  local id
  for id in $(xdotool search --onlyvisible --name '^Save the grid$' 2>/dev/null || true); do
    DIALOG=$id
    dialog_geometry
    [ "$DW" -lt 400 ] && { E2E_MSG="the question, ${DW}x${DH}"; return 0; }
  done
  E2E_MSG="no question"
  return 1
}
e2e_poll 10 question question
e2e_poll 5 question-uncovered uncovered
click_in 144 23 # Yes
e2e_poll 10 replaced eval '[ "$(wc -l <"$E2E_WORK/saved.txt")" = 9 ] && ! dialog_up'
e2e_log "ok: Yes replaced the file"

e2e_double_click $((L + 420 + 112)) $((T - 50 + 112))
e2e_wait_exit 10
[ "$E2E_EXIT" = 0 ] || e2e_fail "after the double click on the eye: status $E2E_EXIT (wanted 0 within 10 s)"
e2e_log "ok: ended with status 0"
