#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program on the Wayland compositors of the big desktops, started
# as a desktop session starts it (WAYLAND_DISPLAY set, DISPLAY the
# compositor's XWayland, QT_QPA_PLATFORM unset), each compositor headless on
# a 1280x1024 screen of its own:
#   mutter (GNOME) and KWin (KDE): the six windows where they belong, PLAY
#     clicked through XTEST (which reaches XWayland's clients there), a move
#     of the main window that the console follows, the eye's double click,
#     and the compositor's close (_NET_CLOSE_WINDOW, which its X window
#     manager turns into WM_DELETE_WINDOW) each ending the program;
#   weston: its window manager places every window itself, and the program
#     says so on standard error. Its headless seat has no pointer: XTEST
#     input brings its XWayland down, so nothing is clicked there; nor does
#     its window manager close windows, so the program ends with SIGTERM.
# A compositor that cannot start here (not installed, or refused) is
# skipped with one line; the test skips only when none starts.
# XWayland shows no root window to read: what the windows show is read
# from each window's own pixels.
#   wayland_compositors.sh VANTREL VANTREL_STAGE ARTIFACTS_DIR
set -euo pipefail
vantrel=$1 stage=$2
E2E_NAME=wayland_compositors E2E_ARTIFACTS=$3
. "$(dirname "$0")/e2e_lib.sh"

# The console's texts at PLAY's end, from the stage.
e2e_story_opened >"$E2E_WORK/story.txt"
e2e_stage_refs "$stage"

# shoot NAME WINDOW: the window's own pixels, kept as NAME (and as
# $E2E_SHOT for the checks).
shoot() {
  import -silent -window "$(e2e_window "$2")" "miff:$E2E_SHOT" 2>/dev/null || return 1
  E2E_STEP=$((E2E_STEP + 1))
  convert "$E2E_SHOT" "png:$E2E_WORK/$(printf '%02d' "$E2E_STEP")-$compositor-$1.png"
}

# The eye's lit pixel, in the eye's window.
eye_lit() { shoot eye fHAL && e2e_is_colour 92 112 'r > 150 && g < 90 && b < 90'; }

# The console's second line reads as on the stage at PLAY's end
# ("Press IGNATION when ready").
play_done() {
  shoot console fDisplay || return 1
  local diff
  diff=$(compare -metric AE -fuzz 10% "${E2E_SHOT}[228x13+0+17]" \
    "$(ref open)[228x13+$((L + 420))+$((T + 190 + 17))]" null: 2>&1 | cut -d' ' -f1)
  E2E_MSG="$diff pixels of the console's second line differ from the stage's"
  [ "$diff" -eq 0 ] 2>/dev/null
}

# check WHAT SECONDS CHECK [ARGS...]
check() {
  local what=$1 seconds=$(($2 * E2E_SLOWDOWN))
  shift 2
  ds_wait_for "$seconds" "$@" || e2e_fail "$compositor: $what: $E2E_MSG"
  e2e_log "ok: $compositor: $what ($E2E_MSG)"
}

# ended WHAT: as e2e_ended, each line naming the compositor.
ended() { e2e_ended "$compositor: $1"; }

no_word_on_placement() {
  ! grep -q 'does not place windows' "$E2E_APP_LOG" ||
    e2e_fail "$compositor: the program complains of the window manager: $(cat "$E2E_APP_LOG")"
}

# --- starting the compositors -------------------------------------------
# Each start_* sets up the session's environment and returns 0, or prints
# why the compositor cannot run here and returns 1. The processes go to
# DS_PIDS: ds_stop stops them, here and on the way out.

# A private runtime folder and home for the session.
session_dir() {
  session=$E2E_WORK/$compositor
  mkdir -p "$session"
  chmod 700 "$session"
  export XDG_RUNTIME_DIR=$session HOME=$session
  unset DISPLAY WAYLAND_DISPLAY XAUTHORITY QT_QPA_PLATFORM SESSION_MANAGER DBUS_SESSION_BUS_ADDRESS
  # No sound server, as on many a desktop's first start.
  printf 'autospawn = no\n' >"$session/client.conf"
  export PULSE_CLIENTCONFIG=$session/client.conf PULSE_SERVER=unix:$session/no-such-server
}

# The compositor's first client, a script that writes the session's
# DISPLAY and XAUTHORITY (and its own pid) to a file, then stays: mutter
# ends with it. Prints the script's path.
teller() {
  cat >"$session/teller" <<'EOF'
#!/bin/sh
printf '%s\n' "$$" "$DISPLAY" "${XAUTHORITY:-}" >"$HOME/told.tmp"
mv "$HOME/told.tmp" "$HOME/told"
exec sleep 100000
EOF
  chmod +x "$session/teller"
  echo "$session/teller"
}

# A script that writes its pid to a file, then becomes the command it is
# given: the compositor's own pid, since stopping dbus-run-session would
# leave the compositor running. Prints the script's path.
pid_keeper() {
  printf '#!/bin/sh\necho "$$" >"$HOME/compositor.pid"\nexec "$@"\n' >"$session/pid-keeper"
  chmod +x "$session/pid-keeper"
  echo "$session/pid-keeper"
}

# wait_told LOG: reads what the first client told; 1 when it did not.
wait_told() {
  if ! ds_wait_for 30 test -s "$session/told"; then
    echo "[$E2E_NAME] skipped on $compositor: it did not start its XWayland within 30 s:" >&2
    tail -n 5 "$1" >&2
    ds_stop
    return 1
  fi
  local teller_pid
  { read -r teller_pid; read -r DISPLAY; read -r XAUTHORITY; } <"$session/told"
  DS_PIDS+=("$(cat "$session/compositor.pid")" "$teller_pid")
  export DISPLAY WAYLAND_DISPLAY=wayland-0
  if [ -n "$XAUTHORITY" ]; then export XAUTHORITY; else unset XAUTHORITY; fi
}

start_mutter() {
  command -v mutter >/dev/null || { echo "[$E2E_NAME] skipped on mutter: not installed" >&2; return 1; }
  session_dir
  dbus-run-session -- "$(pid_keeper)" mutter --wayland --headless --virtual-monitor 1280x1024 -- "$(teller)" \
    >"$session/mutter.log" 2>&1 &
  DS_PIDS+=("$!")
  wait_told "$session/mutter.log"
}

start_kwin() {
  command -v kwin_wayland >/dev/null || { echo "[$E2E_NAME] skipped on KWin: kwin_wayland is not installed" >&2; return 1; }
  session_dir
  # The package gives kwin_wayland a file capability, which a container may
  # refuse to raise ("Operation not permitted"): a copy without it runs as
  # any program (its Qt plugin wants the same name).
  local kwin=kwin_wayland
  if ! kwin_wayland --version >/dev/null 2>&1; then
    mkdir -p "$session/bin"
    cp "$(command -v kwin_wayland)" "$session/bin/kwin_wayland"
    kwin=$session/bin/kwin_wayland
    "$kwin" --version >/dev/null 2>&1 || { echo "[$E2E_NAME] skipped on KWin: kwin_wayland does not run here" >&2; return 1; }
  fi
  dbus-run-session -- "$(pid_keeper)" "$kwin" --virtual --xwayland --width 1280 --height 1024 --socket wayland-0 "$(teller)" \
    >"$session/kwin.log" 2>&1 &
  DS_PIDS+=("$!")
  wait_told "$session/kwin.log"
}

# weston starts XWayland as the first X client connects, on the display it
# writes to its log.
start_weston() {
  command -v weston >/dev/null || { echo "[$E2E_NAME] skipped on weston: not installed" >&2; return 1; }
  session_dir
  weston --backend=headless-backend.so --xwayland --width=1280 --height=1024 --socket=wayland-0 --idle-time=0 \
    >"$session/weston.log" 2>&1 &
  DS_PIDS+=("$!")
  listening() { grep -q 'xserver listening on display' "$session/weston.log"; }
  if ! ds_wait_for 30 listening; then
    echo "[$E2E_NAME] skipped on weston: no XWayland display within 30 s:" >&2
    tail -n 5 "$session/weston.log" >&2
    ds_stop
    return 1
  fi
  export DISPLAY WAYLAND_DISPLAY=wayland-0
  DISPLAY=$(sed -n 's/.*xserver listening on display \(:[0-9]*\).*/\1/p' "$session/weston.log" | head -n 1)
}

# --- the checks -----------------------------------------------------------

# The X window manager's name, for the log (asked once the program runs:
# on weston the program's connection is the one that starts XWayland).
log_wm() {
  local wm
  wm=$(xprop -id "$(xprop -root _NET_SUPPORTING_WM_CHECK | awk '{ print $NF }')" _NET_WM_NAME 2>/dev/null || true)
  e2e_log "$compositor's X window manager: ${wm#*= }"
}

# On a compositor that places X windows where they ask to be.
console_holds() {
  e2e_launch "$vantrel"
  check "started, the windows in place" 20 e2e_placed $L $T
  log_wm
  # Translucent: every window drawn by the program has an alpha channel
  # (the teletype is opaque).
  local name
  for name in fMain fHAL fDoor fNumberButtons fCommandButtons; do
    xwininfo -id "$(e2e_window $name)" | grep -q 'Depth: 32' ||
      e2e_fail "$compositor: $name has no alpha channel: $(xwininfo -id "$(e2e_window $name)" | grep Depth)"
  done
  check "power-on, the eye lit" 40 eye_lit
  e2e_click $((L + 40)) $((T + 163))
  check "PLAY clicked through XTEST" 60 play_done

  local main x=$((L - 150)) y=$((T + 90))
  main=$(e2e_window fMain)
  xdotool windowmove "$main" $x $y
  check "the console follows the main window's move" 10 e2e_placed $x $y

  wmctrl -i -c "$main"
  ended "the compositor's close (_NET_CLOSE_WINDOW)"
  no_word_on_placement

  e2e_launch "$vantrel"
  check "started again" 20 e2e_placed $L $T
  check "power-on again" 40 eye_lit
  e2e_double_click $((L + 420 + 112)) $((T - 50 + 112))
  ended "the eye's double click"
  no_word_on_placement
}

# On weston: the word on standard error.
console_comes_apart() {
  e2e_launch "$vantrel"
  six_shown() {
    E2E_MSG="$(e2e_program_windows | wc -l) windows shown"
    [ "$(e2e_program_windows | wc -l)" -eq 6 ]
  }
  check "six windows shown" 20 six_shown
  log_wm
  worded() {
    E2E_MSG="the program's output: $(cat "$E2E_APP_LOG")"
    grep -q '^vantrel: the window manager Weston WM does not place windows where they are asked to be; the console may come apart$' \
      "$E2E_APP_LOG"
  }
  check "the word on standard error" 10 worded
  [ "$(grep -c 'does not place windows' "$E2E_APP_LOG")" -eq 1 ] || e2e_fail "weston: the word said more than once"
  e2e_log "weston placed the main window at $(e2e_window_place "$(e2e_window fMain)") (asked: $L $T)"
  kill -TERM "$E2E_APP_PID"
  ended "SIGTERM"
}

ran=0
for compositor in mutter KWin weston; do
  case $compositor in
  mutter) start_mutter || continue ;;
  KWin) start_kwin || continue ;;
  weston) start_weston || continue ;;
  esac
  e2e_log "$compositor ready: WAYLAND_DISPLAY=$WAYLAND_DISPLAY DISPLAY=$DISPLAY"
  if [ "$compositor" = weston ]; then console_comes_apart; else console_holds; fi
  ds_stop
  ran=$((ran + 1))
done
[ "$ran" -gt 0 ] || { echo "[$E2E_NAME] skipped: none of mutter, KWin and weston starts here" >&2; exit 77; }
