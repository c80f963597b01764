#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program under a real window manager (openbox on Xvfb, with
# xcompmgr), handled as a person would: what the window lists show, double
# clicks on the eye with the other buttons, moves of the main window by the
# window manager, by Alt-drag (on the panel, the eye and the teletype) and
# by a drag of the panel (the console moves as one), none by a click on the
# panel handled after its release, Alt+F4, and SIGTERM and SIGINT.
#   window_manager.sh VANTREL ARTIFACTS_DIR
set -euo pipefail
vantrel=$1
E2E_NAME=window_manager E2E_ARTIFACTS=$2
. "$(dirname "$0")/e2e_lib.sh"

ds_start --no-sound
e2e_log "desktop $DISPLAY ready"

# wait_placed X Y WHAT
wait_placed() {
  ds_wait_for 10 e2e_placed "$1" "$2" || { e2e_shot; e2e_keep "$3"; e2e_fail "$3: $E2E_MSG"; }
  e2e_shot
  e2e_keep "$3"
  e2e_log "ok: $3 ($E2E_MSG)"
}

# The eye's lit pixel, with the main window at X, Y.
eye_lit_at() { e2e_is_colour $(($1 + 420 + 92)) $(($2 - 50 + 112)) 'r > 150 && g < 90 && b < 90'; }

# start: launches the program and waits for the eye to be lit (the buttons
# are enabled by then).
start() {
  e2e_launch "$vantrel"
  wait_placed $L $T started
  e2e_poll 40 power-on eye_lit_at $L $T
}

start

# Window lists name every window after the program, with its class and icon.
main_class=$(xprop -id "$(e2e_window fMain)" WM_CLASS | cut -d= -f2)
while read -r name _; do
  id=$(e2e_window "$name")
  title=$(xprop -id "$id" _NET_WM_NAME WM_NAME)
  grep -q '_NET_WM_NAME(UTF8_STRING) = "Vantrel"' <<<"$title" && grep -q 'WM_NAME([A-Z_]*) = "Vantrel"' <<<"$title" ||
    e2e_fail "$name: titled $title"
  [ "$(xprop -id "$id" WM_CLASS | cut -d= -f2)" = "$main_class" ] || e2e_fail "$name: class $(xprop -id "$id" WM_CLASS)"
  [[ "$(xprop -id "$id" _NET_WM_ICON)" == *"Icon (16 x 16)"* ]] || e2e_fail "$name: no 16 x 16 icon"
done <<<"$E2E_WINDOWS"
[ -z "$(xdotool search --name '^f[A-Z]' 2>/dev/null)" ] || e2e_fail "a window is titled with an internal name"
e2e_log "ok: all six windows titled Vantrel, class$main_class, with the icon"

# A double click on the eye with the right or the middle button ends nothing.
# (A --sync move to where the pointer already is would wait for nothing.)
xdotool mousemove --sync $((L + 420 + 112)) $((T - 50 + 112))
for button in 3 2; do
  xdotool click --repeat 2 --delay 120 $button
  sleep 1.5
  kill -0 "$E2E_APP_PID" 2>/dev/null || e2e_fail "a double click with button $button on the eye ended the program"
  e2e_log "ok: a double click with button $button on the eye left the program running"
done
e2e_shot
eye_lit_at $L $T || e2e_fail "the eye after the double clicks: $E2E_MSG"

# The window manager moves the main window: the console follows.
main=$(e2e_window fMain)
x=$((L - 150)) y=$((T + 90))
xdotool windowmove "$main" $x $y
wait_placed $x $y wm-move

# Alt-drag of the main window's panel: the window manager's move.
px=$((x + 680)) py=$((y + 300))
# (Paced: the window manager takes the press and the pointer in turn.)
xdotool mousemove --sync $px $py keydown alt sleep 0.2 mousedown 1 sleep 0.2
for step in 1 2 3 4 5; do xdotool mousemove --sync $((px + 40 * step)) $((py - 20 * step)) sleep 0.1; done
xdotool mouseup 1 sleep 0.2 keyup alt
x=$((x + 200)) y=$((y - 100))
wait_placed $x $y alt-drag

# A plain drag of the panel moves the console too (the pointer is there).
px=$((x + 680)) py=$((y + 300))
xdotool mousedown 1 sleep 0.2
for step in 1 2 3 4 5; do xdotool mousemove --sync $((px - 10 * step)) $((py + 30 * step)) sleep 0.1; done
xdotool mouseup 1
x=$((x - 50)) y=$((y + 150))
wait_placed $x $y panel-drag
eye_lit_at $x $y || e2e_fail "the eye after the moves: $E2E_MSG"

# To each edge of the screen and partly off it, by the window manager, and
# back: the window manager may keep a satellite on the screen at the edge,
# but back from there every satellite is exactly at its offset again.
for edge in "$x 700" "-120 $y" "1000 $y" "$x -30"; do
  read -r ex ey <<<"$edge"
  xdotool windowmove "$main" "$ex" "$ey"
  sleep 1
  e2e_shot
  e2e_keep "edge-$ex-$ey"
  xdotool windowmove "$main" $x $y
  wait_placed $x $y "back from ($ex, $ey)"
done

# drag_panel X Y DX DY: a plain drag of the panel of a main window at X, Y
# by about DX, DY in five steps (the window manager's edge resistance may
# hold the window short of it).
drag_panel() {
  local px=$(($1 + 680)) py=$(($2 + 300)) step
  xdotool mousemove --sync $px $py sleep 0.2 mousedown 1 sleep 0.2
  for step in 1 2 3 4 5; do
    xdotool mousemove --sync $((px + $3 * step / 5)) $((py + $4 * step / 5)) sleep 0.1
  done
  xdotool mouseup 1
  sleep 1
}

# Off the left and the right edge by the panel drag, and back by the drag
# the other way: every satellite is at its offset again.
for off in "-$((x + 150)) 0" "$((1279 - 680 - x)) 0"; do
  read -r dx dy <<<"$off"
  drag_panel $x $y "$dx" "$dy"
  read -r ox oy <<<"$(e2e_window_place "$main")"
  e2e_shot
  e2e_keep "dragged-to-$ox-$oy"
  [ "$ox" != "$x" ] || e2e_fail "a drag by $dx did not move the console"
  drag_panel "$ox" "$oy" $((x - ox)) $((y - oy))
  wait_placed $x $y "dragged back from ($ox, $oy)"
done

# An Alt-drag on the eye moves the whole console with it.
px=$((x + 420 + 112)) py=$((y - 50 + 60))
xdotool mousemove --sync $px $py keydown alt sleep 0.2 mousedown 1 sleep 0.2
for step in 1 2 3 4 5; do xdotool mousemove --sync $((px - 20 * step)) $((py + 10 * step)) sleep 0.1; done
xdotool mouseup 1 sleep 0.2 keyup alt
x=$((x - 100)) y=$((y + 50))
wait_placed $x $y eye-alt-drag

# And one on the teletype, the one window not drawn by the program.
px=$((x + 420 + 110)) py=$((y + 190 + 60))
xdotool mousemove --sync $px $py keydown alt sleep 0.2 mousedown 1 sleep 0.2
for step in 1 2 3 4 5; do xdotool mousemove --sync $((px + 20 * step)) $((py - 10 * step)) sleep 0.1; done
xdotool mouseup 1 sleep 0.2 keyup alt
x=$((x + 100)) y=$((y - 50))
wait_placed $x $y console-alt-drag

# A click on the panel that the program handles only after the button is up
# again (a busy program; here one stopped for the moment) starts no move:
# the console stays where it is when the pointer goes on.
px=$((x + 680)) py=$((y + 300))
xdotool mousemove --sync $px $py
kill -STOP "$E2E_APP_PID"
xdotool mousedown 1 mouseup 1
kill -CONT "$E2E_APP_PID"
sleep 1
for step in 1 2 3 4 5; do xdotool mousemove --sync $((px + 20 * step)) $((py + 15 * step)) sleep 0.1; done
sleep 1
e2e_shot
e2e_keep late-click
e2e_placed $x $y || e2e_fail "the console followed the pointer after a click handled late: $E2E_MSG"
e2e_log "ok: a click handled after its release started no move"

# Alt+F4 on the main window ends the program at once.
xdotool windowactivate --sync "$main" key alt+F4
e2e_ended "Alt+F4"

# SIGTERM while OFF's first second holds the program in a pause.
start
e2e_click $((L + 40)) $((T + 39))
sleep 0.4
kill -TERM "$E2E_APP_PID"
e2e_ended "SIGTERM during the power-off"

# SIGINT during the power-on.
e2e_launch "$vantrel"
wait_placed $L $T started-again
kill -INT "$E2E_APP_PID"
e2e_ended "SIGINT during the power-on"
