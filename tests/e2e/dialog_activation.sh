#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The open and save dialogs on a real X server (Xvfb with xcompmgr, openbox
# and PulseAudio on a null sink), each asked for while another program's
# window is active, as a person clicks Open or Save right after using
# another program: a click on the command panel does not activate the
# program, so the dialog brings the activation with it. Each dialog has the
# keyboard focus without being activated by the test, stands above the five
# panels, and takes a typed path: the grid opens, the grid is saved. In
# between, two Alt-drags move the console by the window manager; at the
# end, with a dialog up, another program's window is activated and two
# Alt-drags activate the program again.
#   dialog_activation.sh VANTREL VANTREL_STAGE ARTIFACTS_DIR
set -euo pipefail
vantrel=$(realpath "$1") stage=$2 # the program runs in the folder of its files
E2E_NAME=dialog_activation E2E_ARTIFACTS=$3
. "$(dirname "$0")/e2e_lib.sh"

files=$E2E_WORK/files
mkdir -p "$files"
grid=$files/given.txt
printf '%s\r\n' 530070000 600195000 098000060 800060003 400803001 700020006 060000280 000419005 000080079 >"$grid"

# The stage's pictures of the console opened and of the grid opened.
e2e_story_loaded "$grid" >"$E2E_WORK/story.txt"
e2e_stage_refs "$stage"

ds_start
e2e_log "desktop $DISPLAY ready"
xlogo -geometry 150x150+1100+20 >/dev/null 2>&1 &
DS_PIDS+=("$!")
ds_wait_for 10 eval '[ -n "$(xdotool search --onlyvisible --class xlogo 2>/dev/null)" ]' || e2e_fail "xlogo did not show"
xlogo=$(xdotool search --onlyvisible --class xlogo | head -n 1)

(cd "$files" && exec "$vantrel") >"$E2E_APP_LOG" 2>&1 &
E2E_APP_PID=$!
e2e_log "started $vantrel (pid $E2E_APP_PID)"

eye_lit() { e2e_is_colour $((L + 420 + 92)) $((T - 50 + 112)) 'r > 150 && g < 90 && b < 90'; }
e2e_poll 40 power-on eye_lit
e2e_click $((L + 40)) $((T + 163))
# The console's place, wherever the window manager has moved it since.
main=$(e2e_window fMain)
commands=$(e2e_window fCommandButtons)
console_at() { read -r MX MY <<<"$(e2e_window_place "$main")"; }
# The command panel lit, the console where it first shows.
opened() { e2e_region_matches "$(ref open)" "230x60+$((L + 420))+$((T + 324))" 10; }
e2e_poll 60 open opened

satellites="fHAL fDoor fDisplay fNumberButtons fCommandButtons"

# ask BUTTON_X TITLE: another program's window activated, BUTTON_X (the
# button's x on the command panel) clicked; the dialog titled TITLE shows
# with the keyboard focus and above the panels. DIALOG: its id.
DIALOG=""
ask() {
  local x=$1 title=$2
  xdotool windowactivate --sync "$xlogo"
  [ "$(xdotool getactivewindow)" = "$xlogo" ] || e2e_fail "xlogo did not become active"
  read -r CX CY <<<"$(e2e_window_place "$commands")"
  e2e_click $((CX + x)) $((CY + 35))
  ds_wait_for 10 eval '[ -n "$(xdotool search --onlyvisible --name "^$title\$" 2>/dev/null)" ]' ||
    e2e_fail "no dialog '$title' after a click on its button"
  DIALOG=$(xdotool search --onlyvisible --name "^$title\$" | head -n 1)
  # The dialog's activation and the program's, which comes with it, are
  # handled by now.
  sleep 1
  on_top "$title" "$(echo "$title" | tr ' ' -)"
}

# on_top TITLE NAME: the dialog DIALOG has the keyboard focus and stands
# above the panels (the screenshot kept as NAME).
on_top() {
  local title=$1 role focus
  e2e_shot
  e2e_keep "$2"
  focus=$(xdotool getwindowfocus)
  [ "$focus" = "$DIALOG" ] ||
    e2e_fail "the dialog '$title' ($DIALOG) does not have the keyboard focus: window $focus, '$(xdotool getwindowname "$focus" 2>/dev/null)', has it"
  for role in $satellites; do
    e2e_stands_above "$DIALOG" "$(e2e_window "$role")" ||
      e2e_fail "$role stands above the dialog '$title' (stacking from the bottom: $(e2e_stacking | tr '\n' ' '))"
  done
  e2e_log "ok: '$title' has the keyboard focus and stands above the panels ($2)"
}

# answer PATH: typed into the dialog, and Return; the dialog goes.
answer() {
  xdotool key ctrl+a type --delay 20 "$1"
  xdotool key Return
  ds_wait_for 10 eval '! xwininfo -id "$DIALOG" 2>/dev/null | grep -q IsViewable' ||
    { e2e_shot; e2e_keep stayed-open; e2e_fail "the dialog stayed open after '$1' and Return"; }
}

# alt_drag DX DY [dialog]: the console moved by the window manager, by its
# panel; with a dialog up, the window manager moves the dialog instead.
alt_drag() {
  console_at
  local px=$((MX + 680)) py=$((MY + 300)) step
  xdotool mousemove "$px" "$py" keydown alt sleep 0.1 mousedown 1 sleep 0.1
  for step in 1 2 3 4 5; do
    xdotool mousemove $((px + $1 * step / 5)) $((py + $2 * step / 5)) sleep 0.05
  done
  xdotool mouseup 1 sleep 0.1 keyup alt
  if [ "${3:-}" = dialog ]; then
    sleep 0.5
    return
  fi
  local from="$MX $MY"
  WANT="$((MX + $1)) $((MY + $2))"
  ds_wait_for 5 eval 'console_at; [ "$MX $MY" = "$WANT" ]' ||
    e2e_fail "an Alt-drag by $1,$2 moved the console from $from to $MX $MY"
}

ask 37 "Open a grid"
answer "$grid"
# The grid as the stage opened it, where the console now stands.
loaded() {
  console_at
  compare -metric AE -fuzz 10% "${E2E_SHOT}[270x270+$((MX + 106))+$((MY + 74))]" \
    "$(ref loaded)[270x270+$((L + 106))+$((T + 74))]" null: 2>"$E2E_WORK/diff" || true
  E2E_MSG="$(cut -d' ' -f1 "$E2E_WORK/diff") pixels of the grid differ from the stage's"
  [ "$(cut -d' ' -f1 "$E2E_WORK/diff")" -le 10 ] 2>/dev/null
}
e2e_poll 30 loaded loaded

alt_drag 50 30
alt_drag -100 40
ask 89 "Save the grid"
answer "$files/saved.txt"
ds_wait_for 10 test -s "$files/saved.txt" || e2e_fail "the grid was not saved"
cmp -s "$files/saved.txt" "$grid" || e2e_fail "the saved grid differs from the one opened: $(od -c "$files/saved.txt" | head -n 3)"
e2e_log "ok: the grid saved through the dialog"

# Once more after the drags: the open dialog. While it is up, another
# program's window is activated and two Alt-drags on the console make the
# program active again; the dialog stays above the panels.
ask 37 "Open a grid"
xdotool windowactivate --sync "$xlogo"
alt_drag 40 20 dialog
alt_drag -40 -20 dialog
on_top "Open a grid" open-dialog-activated-again
answer "$files/saved.txt"
e2e_poll 30 loaded-again loaded
console_at
e2e_double_click $((MX + 420 + 112)) $((MY - 50 + 112))
e2e_wait_exit 10
[ "$E2E_EXIT" = 0 ] || e2e_fail "the program ended with status $E2E_EXIT after the eye's double click"
e2e_log "ok: the dialogs"
