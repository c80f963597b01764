#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program at device pixel ratios 1.5 and 2 (QT_SCALE_FACTOR) on a
# 2560x2048 X server under openbox: every window exactly its layout size
# times the ratio in device pixels; the eye and the palette's digits drawn
# at the device's resolution, not enlarged from the 1x art (compared with
# the 1x screenshot enlarged pixel by pixel); and the satellites at their
# offsets times the ratio, in device pixels, also after the window manager
# moved the main window to an odd device pixel, or by one device pixel. Then
# two screens side by side at 1 and 2: the console moved from one to the
# other draws itself anew at the other's ratio.
#   hidpi.sh VANTREL ARTIFACTS_DIR
set -euo pipefail
vantrel=$1
E2E_NAME=hidpi E2E_ARTIFACTS=$2
. "$(dirname "$0")/e2e_lib.sh"
crispness=$(dirname "$0")/crispness.py

DS_SCREEN_W=3840 DS_SCREEN_H=2048
ds_start --no-sound
e2e_log "desktop $DISPLAY ready (${DS_SCREEN_W}x$DS_SCREEN_H)"

# The six windows: offset from the main window's top-left and size, in
# window pixels, as src/windows/layout.h (and the console) has them.
windows="fMain 0 0 700 505
fHAL 420 -50 225 225
fDoor 86 54 310 330
fDisplay 420 190 228 125
fNumberButtons 56 404 370 60
fCommandButtons 420 324 230 60"

# device N: N window pixels in device pixels at the ratio $R, a half
# rounded away from zero.
device() { awk -v n="$1" -v r="$R" 'BEGIN { v = n * r; printf "%d\n", v < 0 ? -int(0.5 - v) : int(v + 0.5) }'; }

# "X Y W H" of a window in device pixels, as the X server has it.
geometry() {
  xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
    /^ *Width:/ { w = $NF } /^ *Height:/ { h = $NF } END { print x, y, w, h }'
}

# placed X Y: every window at the main window's place (X, Y) plus its offset
# times the ratio, and its size times the ratio, all in device pixels.
placed() {
  local name dx dy w h want got
  while read -r name dx dy w h; do
    want="$(($1 + $(device "$dx"))) $(($2 + $(device "$dy"))) $(device "$w") $(device "$h")"
    got=$(geometry "$(e2e_window "$name")" 2>/dev/null || true)
    E2E_MSG="$name at '$got' (x y w h), wanted $want"
    [ "$got" = "$want" ] || return 1
  done <<<"$windows"
  E2E_MSG="all six windows at their sizes and offsets times $R around ($1, $2)"
}

# wait_placed X Y WHAT
wait_placed() {
  ds_wait_for 10 placed "$1" "$2" || { e2e_shot; e2e_keep "$3"; e2e_fail "$3 at $R: $E2E_MSG"; }
  e2e_log "ok: $3 at $R ($E2E_MSG)"
}

# The main window's device place "X Y", once it is shown.
main_place() {
  local id
  id=$(e2e_window fMain)
  [ -n "$id" ] && geometry "$id" | cut -d' ' -f1,2
}

# at NAME DX DY: "X Y" of the point DX, DY (window pixels) of a window.
at() {
  local x y
  read -r x y _ <<<"$(geometry "$(e2e_window "$1")")"
  echo "$((x + $(device "$2"))) $((y + $(device "$3")))"
}

# The areas measured, "NAME DX DY W H" in window pixels: the whole eye, and
# the palette's nine digits.
areas="fHAL 0 0 225 225
fNumberButtons 20 18 290 30"

# crop NAME DX DY W H: the area of the current screenshot as device pixels.
crop() {
  local x y
  read -r x y <<<"$(at "$1" "$2" "$3")"
  convert "$E2E_SHOT" -crop "$(device "$4")x$(device "$5")+$x+$y" +repage "$E2E_WORK/$1-$R.png"
}

# run RATIO: the program started at RATIO, powered on and past PLAY, with
# the palette lit; the screenshot is in $E2E_SHOT.
run() {
  R=$1
  export QT_SCALE_FACTOR=$R
  e2e_launch "$vantrel"
  ds_wait_for 20 main_place >/dev/null || e2e_fail "no main window at $R"
  # The window manager may place the main window after it is first mapped
  # (at 0, 0 for a moment under a slow build): each try measures it again.
  placed_at_main() { read -r MX MY <<<"$(main_place)" && placed "$MX" "$MY"; }
  ds_wait_for 10 placed_at_main || { e2e_shot; e2e_keep started; e2e_fail "started at $R: $E2E_MSG"; }
  e2e_log "ok: started at $R ($E2E_MSG)"
  eye_lit() { read -r x y <<<"$(at fHAL 92 112)" && e2e_is_colour "$x" "$y" 'r > 150 && g < 90 && b < 90'; }
  e2e_poll 40 "power-on-$R" eye_lit
  read -r x y <<<"$(at fMain 40 163)"
  e2e_click "$x" "$y"
  five_lit() { read -r x y <<<"$(at fNumberButtons 165 33)" && e2e_is_colour "$x" "$y" 'b > 130 && b > r + 50'; }
  e2e_poll 60 "palette-lit-$R" five_lit
  sleep 2 # the other buttons light one by one after the 5
  e2e_shot
  e2e_keep "play-$R"
}

stop() {
  kill -TERM "$E2E_APP_PID"
  e2e_wait_exit 10
  [ "$E2E_EXIT" = 0 ] || e2e_fail "at $R: status $E2E_EXIT on SIGTERM (wanted 0 within 10 s)"
}

# The 1x pictures of the areas.
run 1
while read -r area; do crop $area; done <<<"$areas"
stop

for ratio in 1.5 2; do
  run $ratio
  while read -r name dx dy w h; do
    crop "$name" "$dx" "$dy" "$w" "$h"
    real=$(convert "$E2E_WORK/$name-$R.png" -depth 8 ppm:- | "$crispness")
    enlarged=$(convert "$E2E_WORK/$name-1.png" -sample "$(device 100)%" -depth 8 ppm:- | "$crispness")
    E2E_MSG="$name at $R: $real% of its lines repeat the one before; the 1x enlarged: $enlarged%"
    # Measured: the eye 0%, the digits 6 to 8% (blank lines between them) at
    # 1.5 and 2; enlarged 33 to 38% at 1.5 and 50 to 53% at 2.
    awk -v d="$enlarged" 'BEGIN { exit !(d >= 30) }' || e2e_fail "the enlarged 1x picture is not blocky"
    awk -v r="$real" 'BEGIN { exit !(r <= 15) }' || e2e_fail "$name looks enlarged from the 1x art"
    e2e_log "ok: $E2E_MSG"
  done <<<"$areas"

  # The window manager moves the main window to odd device pixels, then by
  # one device pixel (no change of its place in window pixels), and back.
  for to in "1003 301" "1004 302" "$MX $MY"; do
    read -r x y <<<"$to"
    xdotool windowmove "$(e2e_window fMain)" "$x" "$y"
    wait_placed "$x" "$y" "moved to ($x, $y)"
    e2e_shot
    e2e_keep "moved-$R-$x-$y"
  done
  stop
done

# Two screens side by side (RandR monitors on the one X screen, Qt's ratio
# for each): 1 on the left, 2 on the right. The console starts on the left,
# the window manager moves it to the right and back; each time all six
# windows redraw at the ratio of their new screen.
xrandr --setmonitor LEFT 1920/508x2048/542+0+0 screen >/dev/null
xrandr --setmonitor RIGHT 1920/508x2048/542+1920+0 none >/dev/null
unset QT_SCALE_FACTOR
export QT_SCREEN_SCALE_FACTORS="LEFT=1;RIGHT=2"
R=1
e2e_launch "$vantrel"
ds_wait_for 20 main_place >/dev/null || e2e_fail "no main window on the two screens"
ds_wait_for 10 placed_at_main || { e2e_shot; e2e_keep two-screens; e2e_fail "started on the left screen: $E2E_MSG"; }
read -r LX LY <<<"$(main_place)"
e2e_log "ok: started on the left screen ($E2E_MSG)"
e2e_poll 40 power-on-left eye_lit
for to in "2200 600 2" "$LX $LY 1"; do
  read -r x y R <<<"$to"
  xdotool windowmove "$(e2e_window fMain)" "$x" "$y"
  wait_placed "$x" "$y" "moved to ($x, $y)"
  sleep 1 # drawn anew, and presented
  e2e_shot
  e2e_keep "screen-at-$R"
  crop fHAL 0 0 225 225
  real=$(convert "$E2E_WORK/fHAL-$R.png" -depth 8 ppm:- | "$crispness")
  E2E_MSG="fHAL on the screen at $R: $real% of its lines repeat the one before"
  # Measured: 0% on the right screen (50% for the 1x eye enlarged).
  awk -v r="$real" 'BEGIN { exit !(r <= 15) }' || e2e_fail "$E2E_MSG: enlarged, not drawn anew"
  e2e_log "ok: $E2E_MSG"
done
stop
