#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The monkey on the real desktop: the program on Xvfb with openbox, xcompmgr
# and PulseAudio on a null sink, driven with xdotool by a seeded random mix of
# what a person does: clicks and double clicks anywhere on the six windows
# (left, right, middle), quick bursts of clicks, typing, pastes, Play and OFF
# at any moment, moves of the console by the window manager and by a drag,
# the open and save dialogs answered or cancelled, other windows activated.
# Ending actions (a double click on the eye, Alt+F4, OFF to the end) restart
# the program; each start is one run.
#
# Checked all along: the program lives, or ended with status 0 after
# something that ends it; no window of the program other than the six, a
# drop's flying digit and the file dialogs (no message box, no error
# report); no X error in its output; the console does not follow the
# pointer with no button held; the six windows stay arranged around the
# main window; a dialog about to be answered has the keyboard focus and no
# panel of the console above it, and goes once answered; its memory is
# flat: in a run of more than MIN_RUN_FOR_RSS seconds, the last RSS is
# within RSS_GROWTH_MB of the RSS one minute in (a fresh process each run,
# so each run is compared with its own first minute). After each run, every
# file it saved is a whole grid.
#
#   desktop_soak.sh VANTREL ARTIFACTS_DIR [MINUTES]
# Without MINUTES, VANTREL_DESKTOP_SOAK_MINUTES gives them; none or 0 skips
# the soak (status 77), as CTest runs it unless asked for minutes.
# VANTREL_DESKTOP_SOAK_SEED picks the seed (else a fresh one);
# VANTREL_DESKTOP_SOAK_RUN_SECONDS how long a run goes before an ending
# action on purpose (else 2 to 10 minutes, at random), e.g. the whole soak
# for one long run's memory; every minute's RSS is in the summary. The same seed
# makes the same choices; the program's timing on a busy machine may still
# differ. On failure the seed, the last actions, screenshots and the
# program's output are kept in ARTIFACTS_DIR/desktop_soak/.
set -uo pipefail
vantrel=$(realpath "$1") # the program runs in a folder of its own
E2E_NAME=desktop_soak E2E_ARTIFACTS=$2
minutes=${3:-${VANTREL_DESKTOP_SOAK_MINUTES:-0}}
[ "$minutes" != 0 ] || { echo "desktop soak: no minutes asked for (VANTREL_DESKTOP_SOAK_MINUTES), skipped"; exit 77; }
seed=${VANTREL_DESKTOP_SOAK_SEED:-$(od -An -N2 -tu2 /dev/urandom | tr -d ' ')}
. "$(dirname "$0")/e2e_lib.sh"
set +e

RSS_GROWTH_MB=${RSS_GROWTH_MB:-25}
MIN_RUN_FOR_RSS=180
RANDOM=$seed
solve=$(dirname "$vantrel")/../cli/vantrel-solve

files=$E2E_WORK/files
mkdir -p "$files"
actions_log=$E2E_WORK/actions.log
summary=$E2E_WORK/summary.txt
: >"$actions_log"

# --- random choices: R is set, never echoed (a subshell would not advance
# the generator).
R=0
rnd() { R=$(((RANDOM << 15 | RANDOM) % $1)); }
rnd_between() { rnd $(($2 - $1 + 1)); R=$(($1 + R)); }

action_count=0
act() {
  action_count=$((action_count + 1))
  printf '%6d %7.1fs run %d: %s\n' "$action_count" "$(e2e_elapsed)" "$run" "$*" >>"$actions_log"
}

# The last four screenshots, numbered in order.
shots=0
ring_shot() {
  shots=$((shots + 1))
  import -silent -window root "png:$E2E_WORK/$(printf 'shot-%04d' $shots).png" 2>/dev/null
  rm -f "$E2E_WORK/$(printf 'shot-%04d' $((shots - 4))).png"
}

soak_fail() {
  mkdir -p "$E2E_ARTIFACTS"
  import -silent -window root "png:$E2E_WORK/failure.png" 2>/dev/null
  tail -n 50 "$actions_log" >"$E2E_ARTIFACTS/last-actions.txt"
  [ -f "$summary" ] && cp "$summary" "$E2E_ARTIFACTS/"
  [ -f "$E2E_APP_LOG.all" ] && cp "$E2E_APP_LOG.all" "$E2E_ARTIFACTS/program-output-earlier-runs.txt"
  {
    echo "seed $seed, $minutes minutes; failed after $action_count actions in run $run: $*"
    echo "replay: make soak-desktop SEED=$seed MINUTES=$minutes"
  } | tee "$E2E_ARTIFACTS/replay.txt" >&2
  e2e_fail "$*"
}

# --- the program's windows ------------------------------------------------

six="fMain fHAL fDoor fDisplay fNumberButtons fCommandButtons"
declare -A win     # role -> window id
declare -A known   # window id -> role, for the six
offsets="fMain 0 0
fHAL 420 -50
fDoor 86 54
fDisplay 420 190
fNumberButtons 56 404
fCommandButtons 420 324"

find_windows() {
  local id role
  win=() known=()
  for id in $(e2e_program_windows); do
    role=$(xprop -id "$id" WM_WINDOW_ROLE 2>/dev/null | sed -n 's/.* = "\(.*\)"$/\1/p')
    if [[ " $six " == *" $role "* ]]; then
      win[$role]=$id
      known[$id]=$role
    fi
  done
  [ "${#win[@]}" -eq 6 ]
}

# main_frame: the window manager's frame of the main window, once it has one.
framed() {
  main_frame=$(($(xwininfo -tree -id "${win[fMain]}" 2>/dev/null | awk '/Parent window id/ { print $4 }')))
  [ "$main_frame" != 0 ] && [ "$main_frame" != "$root_id" ]
}

# A dialog of the program's, by title: the file dialogs (and the question
# whether to replace a file) are asked for; nothing else is.
dialog_title() { xdotool getwindowname "$1" 2>/dev/null; }
asked_title() { [[ "$1" == "Open a grid" || "$1" == "Save the grid" ]]; }

# Fails on a window of the program that is not one of the six, the flying
# digit of a drop or a file dialog.
check_windows() {
  local id role title
  for id in $(e2e_program_windows); do
    [ -n "${known[$id]:-}" ] && continue
    role=$(xprop -id "$id" WM_WINDOW_ROLE 2>/dev/null | sed -n 's/.* = "\(.*\)"$/\1/p')
    if [[ " $six " == *" $role "* ]]; then
      win[$role]=$id known[$id]=$role
      continue
    fi
    # A dropped digit flies in a window of its own.
    [ "$role" = fDropNumber ] && continue
    title=$(dialog_title "$id")
    asked_title "$title" && continue
    # The role comes with the window's showing: look again a moment later.
    if [ -z "$role" ]; then
      sleep 0.5
      role=$(xprop -id "$id" WM_WINDOW_ROLE 2>/dev/null | sed -n 's/.* = "\(.*\)"$/\1/p')
      xwininfo -id "$id" 2>/dev/null | grep -q IsViewable || continue
      [[ " $six fDropNumber " == *" $role "* ]] && continue
    fi
    soak_fail "a window appeared unasked: id $id, title '$title', role '$role'"
  done
}

open_dialog() {
  local id
  for id in $(e2e_program_windows); do
    [ -n "${known[$id]:-}" ] && continue
    asked_title "$(dialog_title "$id")" && { echo "$id"; return 0; }
  done
  return 1
}

place_of() { xdotool getwindowgeometry "$1" 2>/dev/null | awk '/Position/ { split($2, p, ","); print p[1], p[2] }'; }
size_of() { xdotool getwindowgeometry "$1" 2>/dev/null | awk '/Geometry/ { split($2, p, "x"); print p[1], p[2] }'; }

arranged() {
  local name dx dy mx my want got
  read -r mx my <<<"$(place_of "${win[fMain]}")"
  [ -n "$mx" ] || return 1
  while read -r name dx dy; do
    # A hidden window is placed when it shows again.
    xwininfo -id "${win[$name]}" 2>/dev/null | grep -q IsViewable || continue
    want="$((mx + dx)) $((my + dy))"
    got=$(place_of "${win[$name]}")
    E2E_MSG="$name at '$got', wanted $want"
    [ "$got" = "$want" ] || return 1
  done <<<"$offsets"
}

# --- runs -----------------------------------------------------------------

run=0 runs_ended=0 main_frame=0
run_start=0 run_may_end=0 run_off_at=0 run_budget=0
rss_minute="" rss_last="" rss_peak_run=0 rss_peak_all=0 rss_final_max=0
saved_this_run=()

start_run() {
  run=$((run + 1))
  echo "--- run $run" >>"$E2E_APP_LOG.all"
  (cd "$files" && exec "$vantrel") >"$E2E_APP_LOG" 2>&1 &
  E2E_APP_PID=$!
  act "start the program (pid $E2E_APP_PID)"
  ds_wait_for $((30 * E2E_SLOWDOWN)) find_windows || soak_fail "the six windows did not show (found: ${!win[*]})"
  ds_wait_for $((10 * E2E_SLOWDOWN)) framed || soak_fail "the window manager did not frame the main window"
  run_start=$(date +%s) run_may_end=0 run_off_at=0 rss_minute="" rss_last="" rss_peak_run=0 saved_this_run=()
  rss_minutes_noted=0 rss_trace=""
  # How long this run goes before an ending action is chosen on purpose.
  rnd_between 120 600
  run_budget=${VANTREL_DESKTOP_SOAK_RUN_SECONDS:-$R}
}

# A run that ended: its status, its output, its files.
end_run() {
  local status=$1 lasted f
  lasted=$(($(date +%s) - run_start))
  cat "$E2E_APP_LOG" >>"$E2E_APP_LOG.all"
  check_output
  for f in "${saved_this_run[@]}"; do check_grid_file "$f"; done
  local growth=""
  if [ -n "$rss_minute" ] && [ -n "$rss_last" ]; then
    growth=$(((rss_last - rss_minute) / 1024))
    # (Not in a sanitizer's build: its shadow memory is not the program's.)
    if [ "$E2E_SLOWDOWN" = 1 ] && [ "$lasted" -ge "$MIN_RUN_FOR_RSS" ] && [ "$growth" -gt "$RSS_GROWTH_MB" ]; then
      soak_fail "memory grew by $growth MB from the first minute to the end of run $run (RSS $((rss_minute / 1024)) -> $((rss_last / 1024)) MB)"
    fi
  fi
  [ -n "$rss_last" ] && [ "$rss_last" -gt "$rss_final_max" ] && rss_final_max=$rss_last
  printf 'run %d: %d s, status %d, RSS at 1 min %s MB, peak %d MB, last %s MB, %d grids saved\n' "$run" "$lasted" \
    "$status" "$([ -n "$rss_minute" ] && echo $((rss_minute / 1024)) || echo -)" $((rss_peak_run / 1024)) \
    "$([ -n "$rss_last" ] && echo $((rss_last / 1024)) || echo -)" "${#saved_this_run[@]}" >>"$summary"
  [ -z "$rss_trace" ] || echo "  RSS each minute (MB):$rss_trace" >>"$summary"
  runs_ended=$((runs_ended + 1))
  E2E_APP_PID=""
}

check_output() {
  local bad
  bad=$(grep -m 3 -E 'XCB error|X Error|BadWindow|BadMatch|BadDrawable|BadAccess|BadValue' "$E2E_APP_LOG")
  [ -z "$bad" ] || soak_fail "X error in the program's output: $bad"
}

# Nine lines of nine digits, each line ending in CR LF, nothing more; and the
# program's own reader takes it.
check_grid_file() {
  local f=$1
  [ -f "$f" ] || soak_fail "the saved grid $f is missing"
  local lines
  lines=$(LC_ALL=C grep -c -E $'^[0-9]{9}\r$' "$f")
  if [ "$lines" != 9 ] || [ "$(wc -c <"$f")" != 99 ]; then
    cp "$f" "$E2E_WORK/" 2>/dev/null
    soak_fail "the saved file $f is not a whole grid ($lines grid lines, $(wc -c <"$f") bytes)"
  fi
  # (An unsolvable grid is a whole grid too: only the reader's verdict counts.)
  if [ -x "$solve" ] && "$solve" --timeout 2 "$f" 2>&1 | grep -q 'not a valid grid file'; then
    soak_fail "vantrel-solve does not read the saved $f: $("$solve" "$f" 2>&1 | tail -n 1)"
  fi
}

# Status of the program after an action: alive, or ended for a reason.
check_alive() {
  kill -0 "$E2E_APP_PID" 2>/dev/null && return 0
  local status=0
  wait "$E2E_APP_PID" || status=$?
  if [ "$status" -ne 0 ]; then
    E2E_APP_PID=""
    soak_fail "the program ended with status $status"
  fi
  if [ "$run_may_end" = 0 ] && [ "$run_off_at" = 0 ]; then
    E2E_APP_PID=""
    soak_fail "the program ended (status 0) with nothing that ends it"
  fi
  act "the program ended with status 0"
  end_run 0
  start_run
  return 1
}

sample_rss() {
  local kb
  kb=$(awk '/^VmRSS/ { print $2 }' "/proc/$E2E_APP_PID/status" 2>/dev/null)
  [ -n "$kb" ] || return 0
  rss_last=$kb
  [ "$kb" -gt "$rss_peak_run" ] && rss_peak_run=$kb
  [ "$kb" -gt "$rss_peak_all" ] && rss_peak_all=$kb
  local minute=$((($(date +%s) - run_start) / 60))
  if [ -z "$rss_minute" ] && [ "$minute" -ge 1 ]; then rss_minute=$kb; fi
  if [ "$minute" -gt "$rss_minutes_noted" ]; then
    rss_minutes_noted=$minute
    rss_trace+=" $((kb / 1024))"
  fi
}

# --- what a person does -----------------------------------------------------

# A random point of a random one of the six windows: PX PY, the window's role in PW.
PX=0 PY=0 PW=""
random_point() {
  local roles=($six) x y w h
  rnd 6
  PW=${roles[$R]}
  read -r x y <<<"$(place_of "${win[$PW]}")"
  read -r w h <<<"$(size_of "${win[$PW]}")"
  [ -n "$x" ] && [ -n "$w" ] || { PX=640 PY=512; return; }
  rnd "$w"; PX=$((x + R))
  rnd "$h"; PY=$((y + R))
  on_screen $PX $PY
  PX=$CX PY=$CY
}

# CX CY: the point X Y, brought onto the screen.
CX=0 CY=0
on_screen() {
  CX=$(($1 < 0 ? 0 : $1 > 1279 ? 1279 : $1))
  CY=$(($2 < 0 ? 0 : $2 > 1023 ? 1023 : $2))
}

# Moves the pointer to X Y, brought onto the screen (a window may stand
# partly off it).
move_to() {
  on_screen "$1" "$2"
  xdotool mousemove "$CX" "$CY"
}

main_xy() { read -r MX MY <<<"$(place_of "${win[fMain]}")"; }

# Left double clicks on the eye end the program: only on purpose.
is_on_eye() {
  local x y
  read -r x y <<<"$(place_of "${win[fHAL]}")"
  [ -n "$x" ] && [ "$1" -ge "$x" ] && [ "$1" -lt $((x + 225)) ] && [ "$2" -ge "$y" ] && [ "$2" -lt $((y + 225)) ]
}

# OFF's place on the main window: a click there powers the program off,
# unless another window covers it.
note_if_off() {
  [ "$UNDER" = "$main_frame" ] || return 0
  main_xy
  if [ "$1" -ge $((MX + 25)) ] && [ "$1" -lt $((MX + 55)) ] && [ "$2" -ge $((MY + 24)) ] && [ "$2" -lt $((MY + 54)) ]; then
    [ "$run_off_at" = 0 ] && run_off_at=$(date +%s) && act "(that was OFF)"
  fi
}

# Whether the point is over the root window: the window manager's menus
# open there (one of them ends the window manager), and nothing of the
# program's is there to click. Leaves the pointer there.
# UNDER: the top-level window (the window manager's frame) under the
# pointer, moved to X Y.
root_id=0 UNDER=""
over_root() {
  UNDER=$(xdotool mousemove "$1" "$2" getmouselocation --shell 2>/dev/null | sed -n 's/^WINDOW=//p')
  [ "$UNDER" = "$root_id" ]
}

# Whether a top-level window (a frame of the window manager's) is another
# program's: a double click on its title bar maximizes it, and it would then
# cover the whole console whenever it is active, for the rest of the soak.
other_frames=""
is_other_client() { [[ " $other_frames " == *" $1 "* ]]; }

button() { rnd 10; if [ $R -lt 7 ]; then B=1; elif [ $R -lt 9 ]; then B=3; else B=2; fi; }

do_click() {
  random_point
  button
  if over_root "$PX" "$PY"; then act "(no click at $PX,$PY: the root window)"; return; fi
  act "click $B at $PX,$PY on $PW"
  xdotool click "$B"
  [ "$B" = 1 ] && note_if_off "$PX" "$PY"
}

do_double_click() {
  random_point
  button
  if [ "$B" = 1 ] && is_on_eye "$PX" "$PY"; then B=3; fi
  if over_root "$PX" "$PY"; then act "(no double click at $PX,$PY: the root window)"; return; fi
  if is_other_client "$UNDER"; then act "(no double click at $PX,$PY: another program's window)"; return; fi
  act "double click $B at $PX,$PY on $PW"
  xdotool click --repeat 2 --delay 100 "$B"
  [ "$B" = 1 ] && note_if_off "$PX" "$PY"
}

do_burst() {
  local n i delay
  rnd_between 3 8; n=$R
  rnd_between 20 80; delay=$R
  random_point
  act "burst of $n clicks ($delay ms apart) around $PX,$PY on $PW"
  for ((i = 0; i < n; i++)); do
    rnd 21; local dx=$((R - 10))
    rnd 21; local dy=$((R - 10))
    # Never two left clicks in a row on the eye: that is its way out.
    on_screen $((PX + dx)) $((PY + dy))
    if is_on_eye "$CX" "$CY"; then B=3; else B=1; fi
    over_root "$CX" "$CY" && continue
    is_other_client "$UNDER" && continue
    xdotool click "$B" sleep "0.0$delay" 2>/dev/null || sleep 0.05
    [ "$B" = 1 ] && note_if_off "$CX" "$CY"
  done
}

# A quick press and release on the main window's panel, as a busy person's
# click: the window manager's move must not start with the button up.
do_panel_tap() {
  main_xy
  rnd 60; local x=$((MX + 630 + R))
  rnd 200; local y=$((MY + 200 + R))
  act "quick press and release on the panel at $x,$y"
  move_to "$x" "$y"
  xdotool mousedown 1 mouseup 1
}

keys=(1 2 3 4 5 6 7 8 9 0 a z q period Return Escape Left Right Up Down Home End Delete BackSpace ctrl+c)
do_type() {
  local n i list=()
  rnd_between 1 6; n=$R
  for ((i = 0; i < n; i++)); do
    rnd ${#keys[@]}
    list+=("${keys[$R]}")
  done
  act "keys ${list[*]}"
  xdotool key --delay 60 "${list[@]}"
}

puzzles=(
  '4-----8-5-3----------7------2-----6-----8-4------1-------6-3-7-5--2-----1-4------'
  '..3.2.6..9..3.5..1..18.64....81.29..7.......8..67.82....26.95..8..2.3..9..5.1.3..'
  '1234'
  '123456789123456789123456789123456789123456789123456789123456789123456789123456789'
)
do_paste() {
  rnd ${#puzzles[@]}
  act "paste ${puzzles[$R]}"
  printf '%s\n' "${puzzles[$R]}" | xclip -selection clipboard 2>/dev/null
  xdotool key ctrl+v
}

do_play() {
  main_xy
  act "Play"
  move_to $((MX + 40)) $((MY + 163))
  xdotool click 1
}

do_off() {
  timeout 5 xdotool windowactivate --sync "${win[fMain]}" 2>/dev/null
  sleep 0.3
  main_xy
  act "OFF"
  move_to $((MX + 40)) $((MY + 39))
  xdotool click 1
  [ "$run_off_at" = 0 ] && run_off_at=$(date +%s)
}

do_wm_move() {
  rnd 3
  if [ $R = 0 ]; then
    rnd 500; local x=$((20 + R))
    rnd 400; local y=$((80 + R))
    act "window manager moves the main window to $x,$y"
    xdotool windowmove "${win[fMain]}" "$x" "$y"
  else
    main_xy
    local px=$((MX + 680)) py=$((MY + 300)) dx dy step mod=""
    rnd 161; dx=$((R - 80))
    rnd 121; dy=$((R - 60))
    # Kept on the screen, or brought back towards its middle.
    [ $((MX + 5 * dx)) -lt 0 ] || [ $((MX + 5 * dx)) -gt 560 ] && dx=$(((290 - MX) / 5))
    [ $((MY + 5 * dy)) -lt 60 ] || [ $((MY + 5 * dy)) -gt 500 ] && dy=$(((260 - MY) / 5))
    [ $R -ge 60 ] && mod=alt
    act "${mod:-plain} drag of the panel from $px,$py by $((5 * dx)),$((5 * dy))"
    move_to $px $py
    [ -n "$mod" ] && xdotool keydown alt sleep 0.1
    xdotool mousedown 1 sleep 0.1
    for step in 1 2 3 4 5; do
      on_screen $((px + dx * step)) $((py + dy * step))
      xdotool mousemove "$CX" "$CY" sleep 0.05
    done
    xdotool mouseup 1
    [ -n "$mod" ] && xdotool sleep 0.1 keyup alt
  fi
}

save_count=0
do_file_dialog() {
  local which=$1 id name answer
  read -r MX MY <<<"$(place_of "${win[fCommandButtons]}")"
  if [ "$which" = load ]; then
    act "Load"
    move_to $((MX + 37)) $((MY + 35))
    xdotool click 1
  else
    act "Save"
    move_to $((MX + 89)) $((MY + 35))
    xdotool click 1
  fi
  id=""
  # (One that shows later is answered before the next action.)
  for _ in $(seq 8); do
    id=$(open_dialog) && break
    sleep 0.2
  done
  [ -n "$id" ] || { act "(no dialog)"; return 0; }
  answer_dialog "$id"
}

# Answers a file dialog: cancelled, or a file name typed and Return.
answer_dialog() {
  local id=$1 title name
  title=$(dialog_title "$id")
  timeout 5 xdotool windowactivate --sync "$id" 2>/dev/null
  sleep 0.3
  check_dialog_ready "$id" "$title" || return 0
  # Clicks that came after the dialog showed under the pointer (a burst on
  # Open or Save) may have put the keyboard focus in its list of files: go
  # to the name field by its mnemonic first, as a person clicks into it.
  # (Not in a question of the dialog's own: there Alt+N answers No.)
  [ "$(xdotool getwindowfocus 2>/dev/null)" = "$id" ] && xdotool key alt+n
  rnd 3
  if [ $R = 0 ]; then
    act "$title: Escape"
    xdotool key Escape
  elif [ "$title" = "Save the grid" ]; then
    save_count=$((save_count + 1))
    name=$files/grid-$run-$save_count.txt
    act "$title: $name"
    xdotool key ctrl+a type --delay 20 "$name"
    xdotool key Return
    saved_this_run+=("$name")
  else
    local choices=("$files"/*.txt "$files"/*.sdk)
    rnd ${#choices[@]}
    name=${choices[$R]}
    act "$title: $name"
    xdotool key ctrl+a type --delay 20 "$name"
    xdotool key Return
  fi
  if ! ds_wait_for $((10 * E2E_SLOWDOWN)) eval '! xdotool getwindowname '"$id"' >/dev/null 2>&1 || ! xwininfo -id '"$id"' 2>/dev/null | grep -q IsViewable'; then
    soak_fail "the dialog '$title' stayed open after it was answered"
  fi
}

# Before an answer is typed: the dialog is the only open dialog and has the
# keyboard focus (or what is typed goes elsewhere and the dialog stays
# open), and no panel of the console stands above it (or its fields and
# buttons lie under them).
# False when the dialog has gone meanwhile (the program ended).
check_dialog_ready() {
  local id=$1 title=$2 focus role
  if ! xwininfo -id "$id" 2>/dev/null | grep -q IsViewable; then
    act "(the dialog '$title' went before its answer)"
    return 1
  fi
  # One open dialog at a time: a second one blocks the first, which then
  # takes no typing. (The save dialog's question has the dialog's title.)
  local opens
  opens=$({ xdotool search --name '^Open a grid$' 2>/dev/null || true; } | wc -l)
  [ "$opens" -le 1 ] || soak_fail "$opens open dialogs at once"
  focus=$(xdotool getwindowfocus 2>/dev/null)
  # (Or a question of the dialog's own, as whether to replace a file.)
  [ "$focus" = "$id" ] || asked_title "$(dialog_title "$focus")" ||
    soak_fail "the dialog '$title' does not have the keyboard focus after its activation (window $focus," \
      "'$(xdotool getwindowname "$focus" 2>/dev/null)', has it; active: $(xdotool getactivewindow 2>/dev/null))"
  for role in fHAL fDoor fDisplay fNumberButtons fCommandButtons; do
    xwininfo -id "${win[$role]}" 2>/dev/null | grep -q IsViewable || continue
    e2e_stands_above "${win[$role]}" "$id" &&
      soak_fail "$role stands above the dialog '$title' (stacking from the bottom: $(e2e_stacking | tr '\n' ' '))"
  done
  return 0
}

do_activate_other() {
  rnd 3
  case $R in
  0) act "activate xlogo"; xdotool windowactivate "$xlogo" 2>/dev/null ;;
  1) act "activate the backdrop"; xdotool windowactivate "$backdrop" 2>/dev/null ;;
  2) act "activate the main window"; xdotool windowactivate "${win[fMain]}" 2>/dev/null ;;
  esac
}

# A double click on the eye or Alt+F4 on the main window, brought to the
# front first (another window may cover the eye), ends the program within
# a few seconds; OFF ends it after the power-off's chain.
do_ending() {
  rnd 3
  if [ $R = 2 ]; then
    do_off
    return
  fi
  timeout 5 xdotool windowactivate --sync "${win[fMain]}" 2>/dev/null
  sleep 0.5
  if [ $R = 0 ]; then
    local x y
    read -r x y <<<"$(place_of "${win[fHAL]}")"
    act "double click on the eye"
    move_to $((x + 112)) $((y + 112))
    xdotool click --repeat 2 --delay 120 1
  else
    if [ "$(xdotool getactivewindow 2>/dev/null)" != "${win[fMain]}" ]; then
      act "(the main window did not become active: no Alt+F4)"
      return
    fi
    act "Alt+F4 on the main window"
    xdotool key alt+F4
  fi
  run_may_end=1
  ds_wait_for $((15 * E2E_SLOWDOWN)) eval '! kill -0 "$E2E_APP_PID" 2>/dev/null' ||
    soak_fail "the program still runs $((15 * E2E_SLOWDOWN)) s after the ending action"
}

# Did the last action leave the console following the pointer with no
# button held? The pointer goes 60,40 further; the main window must stay.
check_not_following() {
  local before after
  before=$(place_of "${win[fMain]}")
  timeout 5 xdotool mousemove_relative --sync 60 40 2>/dev/null || return 0
  sleep 0.3
  after=$(place_of "${win[fMain]}")
  local bx by ax ay
  read -r bx by <<<"$before"
  read -r ax ay <<<"$after"
  [ -n "$bx" ] && [ -n "$ax" ] || return 0
  if [ $((ax - bx)) -ge 50 ] && [ $((ay - by)) -ge 30 ]; then
    soak_fail "the console follows the pointer with no button held (main window $before -> $after)"
  fi
}

# --- the desktop ----------------------------------------------------------

ds_start
e2e_log "desktop $DISPLAY ready; seed $seed, $minutes minutes"
echo "seed $seed, $minutes minutes" >"$summary"
# Other clients: a backdrop that records clicks, and a small window to activate.
xev -geometry 600x400+0+600 -name backdrop -event button >"$E2E_WORK/backdrop.log" 2>&1 &
DS_PIDS+=("$!")
xlogo -geometry 150x150+1100+20 >/dev/null 2>&1 &
DS_PIDS+=("$!")
ds_wait_for 10 eval '[ -n "$(e2e_window backdrop)" ] && [ -n "$(xdotool search --onlyvisible --class xlogo 2>/dev/null)" ]' ||
  e2e_fail "the other clients did not show"
backdrop=$(e2e_window backdrop)
root_id=$(($(xwininfo -root | awk '/Window id/ { print $4 }')))
xlogo=$(xdotool search --onlyvisible --class xlogo | head -n 1)
for id in "$backdrop" "$xlogo"; do
  other_frames+=" $(($(xwininfo -tree -id "$id" | awk '/Parent window id/ { print $4 }')))"
done
# Grid files to open: one of ours, one that is not a grid, and another
# program's puzzle.
printf '530070000\r\n600195000\r\n098000060\r\n800060003\r\n400803001\r\n700020006\r\n060000280\r\n000419005\r\n000080079\r\n' >"$files/given.txt"
printf 'not a grid\n' >"$files/other.txt"
printf '%s\n' "${puzzles[0]}" >"$files/puzzle.sdk"
: >"$E2E_APP_LOG.all"

start_run
deadline=$(($(date +%s) + minutes * 60))
last_shot=0
while [ "$(date +%s)" -lt "$deadline" ]; do
  # A dialog left open (a click on Load or Save among the random ones) is
  # answered first: the rest of the console waits for it.
  if d=$(open_dialog); then answer_dialog "$d"; fi

  now=$(date +%s)
  if [ $((now - run_start)) -ge "$run_budget" ] && [ "$run_may_end" = 0 ] && [ "$run_off_at" = 0 ]; then
    do_ending
  else
    rnd 100
    if [ $R -lt 24 ]; then do_click
    elif [ $R -lt 34 ]; then do_double_click
    elif [ $R -lt 42 ]; then do_burst
    elif [ $R -lt 46 ]; then do_panel_tap
    elif [ $R -lt 58 ]; then do_type
    elif [ $R -lt 62 ]; then do_paste
    elif [ $R -lt 70 ]; then do_play
    elif [ $R -lt 71 ]; then do_off
    elif [ $R -lt 78 ]; then do_wm_move
    elif [ $R -lt 83 ]; then do_file_dialog load
    elif [ $R -lt 89 ]; then do_file_dialog save
    else do_activate_other
    fi
  fi
  rnd 800
  sleep "$(printf '0.%03d' $((R + 50)))"

  check_alive || continue
  check_output
  check_windows
  sample_rss
  # The pointer test would end an ongoing drag or a dialog's answer: only
  # between actions, with no dialog up.
  open_dialog >/dev/null || check_not_following
  # Now and then: the console still stands arranged (after a short wait,
  # a shake or a move may be under way).
  rnd 20
  if [ $R = 0 ] && [ "$run_off_at" = 0 ] && [ "$run_may_end" = 0 ] && ! open_dialog >/dev/null; then
    ds_wait_for $((10 * E2E_SLOWDOWN)) arranged || { kill -0 "$E2E_APP_PID" 2>/dev/null && soak_fail "the windows are not arranged around the main window: $E2E_MSG"; }
  fi
  # An OFF goes to the end within the power-off's chain.
  if [ "$run_off_at" != 0 ] && [ $(($(date +%s) - run_off_at)) -gt $((240 * E2E_SLOWDOWN)) ]; then
    soak_fail "OFF was pressed $(($(date +%s) - run_off_at)) s ago and the program still runs"
  fi
  if [ $(($(date +%s) - last_shot)) -ge 20 ]; then
    ring_shot
    last_shot=$(date +%s)
  fi
done

# The last run ends as a person would end it.
if kill -0 "$E2E_APP_PID" 2>/dev/null; then
  if d=$(open_dialog); then timeout 5 xdotool windowactivate --sync "$d" key Escape 2>/dev/null; sleep 1; fi
  # Brought to the front first, as for the other ending actions: another
  # window may cover the eye.
  timeout 5 xdotool windowactivate --sync "${win[fMain]}" 2>/dev/null
  sleep 0.5
  x=$(place_of "${win[fHAL]}")
  read -r hx hy <<<"$x"
  act "final double click on the eye"
  run_may_end=1
  move_to $((hx + 112)) $((hy + 112))
  xdotool click --repeat 2 --delay 120 1
  e2e_wait_exit 10
  [ "$E2E_EXIT" = running ] && soak_fail "the final double click on the eye did not end the program"
  [ "$E2E_EXIT" = 0 ] || soak_fail "the program ended with status $E2E_EXIT"
  end_run 0
fi

elapsed=$(e2e_elapsed)
per_minute=$(echo "scale=1; $action_count * 60 / $elapsed" | bc)
{
  echo "actions: $action_count in ${elapsed%.*} s ($per_minute a minute), runs: $runs_ended"
  echo "RSS: peak $((rss_peak_all / 1024)) MB, largest final $((rss_final_max / 1024)) MB"
} >>"$summary"
cat "$summary"
e2e_log "ok: $action_count actions, $runs_ended runs, seed $seed"
