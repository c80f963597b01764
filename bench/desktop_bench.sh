#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Whole-program figures on a real X server (Xvfb, xcompmgr, openbox,
# PulseAudio on a null sink), each next to a bare Qt window measured in the
# same run:
#  - start to the first presented frame (median of RUNS starts; the time
#    until the pixel at the centre of the screen changes, after the
#    compositor);
#  - peak memory (VmHWM) once started, for vantrel also after the power-on
#    and after the door's opening;
#  - after a whole story (the power-on, Play, a puzzle opened with Load
#    through its dialog, Ignation and the reveal, then OFF up to the end):
#    the resident memory (VmRSS) once the reveal has come to rest, before
#    OFF, and the peak (VmHWM) up to the end, each against the bare
#    window's after its start (median of STORY_RUNS stories);
#  - CPU while idle after the power-on, while the door opens and the
#    controls light up (Play), and during the reveal of a whole solve (a 5
#    dropped on cell (0, 0), then Ignation, as tests/e2e/user_story.sh
#    does), in percent of one core, each beside the X server's own CPU in
#    the same interval (what the frames cost it to take in).
#   desktop_bench.sh VANTREL BARE_WINDOW FRAME_PROBE
# Goals: start at most 1.5 times the bare window's, memory at most 2.5
# times; idle CPU near 0; the door's opening at most 1.5 % of a core, the
# reveal at most 2.5 %.
set -euo pipefail
vantrel=$1 bare=$2 probe=$3
runs=${DESKTOP_BENCH_RUNS:-5}
story_runs=${DESKTOP_BENCH_STORY_RUNS:-3}
. "$(dirname "$0")/../tools/desktop-session"

app_pid=""
stop_app() {
  if [ -n "$app_pid" ]; then
    kill "$app_pid" 2>/dev/null || true
    for _ in $(seq 30); do kill -0 "$app_pid" 2>/dev/null || break; sleep 0.1; done
    kill -9 "$app_pid" 2>/dev/null || true
    app_pid=""
  fi
}
trap 'stop_app; ds_stop' EXIT

ds_start
xvfb_pid=${DS_PIDS[0]}
[ "$(cat "/proc/$xvfb_pid/comm")" = Xvfb ] || { echo "desktop_bench: no Xvfb at $xvfb_pid" >&2; exit 1; }
echo "desktop_bench: $DISPLAY, Xvfb with xcompmgr, openbox and a PulseAudio null sink; $runs starts each"

# kB of the process's peak resident memory, and of its resident memory now.
peak_kb() { awk '/^VmHWM/ { print $2 }' "/proc/$1/status"; }
rss_kb() { awk '/^VmRSS/ { print $2 }' "/proc/$1/status"; }
# Clock ticks of CPU used so far by the process (user + system).
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
ticks_per_second=$(getconf CLK_TCK)

# start PROGRAM: start_ms is the time to its first frame, app_pid the program.
start_ms=""
start() {
  local out
  # Through a file: the program keeps the probe's output open.
  "$probe" 640 512 20000 "$@" >"$DS_DIR/probe.out" 2>"$DS_DIR/program.log" || true
  out=$(cat "$DS_DIR/probe.out")
  if [[ $out != [0-9]* ]]; then
    app_pid=${out#* }
    echo "desktop_bench: no frame from $1 ($out)" >&2
    cat "$DS_DIR/program.log" >&2
    exit 1
  fi
  app_pid=${out#* }
  start_ms=${out%% *}
}
median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

bare_ms=() vantrel_ms=() bare_kb=() bare_rss_kb=() vantrel_start_kb=()
for ((i = 0; i < runs; i++)); do
  # Alternate, so that a busy moment of the machine hits both alike.
  start "$bare"
  bare_ms+=("$start_ms")
  sleep 1.5
  bare_kb+=("$(peak_kb "$app_pid")")
  bare_rss_kb+=("$(rss_kb "$app_pid")")
  stop_app
  start "$vantrel"
  vantrel_ms+=("$start_ms")
  sleep 1.5
  vantrel_start_kb+=("$(peak_kb "$app_pid")")
  stop_app
done
bare_start=$(printf '%s\n' "${bare_ms[@]}" | median)
vantrel_start=$(printf '%s\n' "${vantrel_ms[@]}" | median)
bare_mem=$(printf '%s\n' "${bare_kb[@]}" | median)
bare_rss=$(printf '%s\n' "${bare_rss_kb[@]}" | median)
vantrel_mem_started=$(printf '%s\n' "${vantrel_start_kb[@]}" | median)

# Percent of one core used by the process from the ticks t0 over `seconds`.
percent() { echo "scale=2; ($(cpu_ticks "$1") - $2) * 100 / ($ticks_per_second * $3)" | bc; }

# One more run of the program: the power-on, idle, Play, then a solve.
start "$vantrel"
L=$(((1280 - 700) / 2)) T=$(((1024 - 505) / 2))
sleep 10 # the power-on takes about 7 s
vantrel_mem_on=$(peak_kb "$app_pid")
t0=$(cpu_ticks "$app_pid")
sleep 5
idle=$(echo "scale=2; ($(cpu_ticks "$app_pid") - $t0) * 100 / ($ticks_per_second * 5)" | bc)
xdotool mousemove --sync $((L + 40)) $((T + 163)) click 1
t0=$(cpu_ticks "$app_pid") x0=$(cpu_ticks "$xvfb_pid")
sleep 15 # the door opens, then the palette and the command panel light up
opening=$(percent "$app_pid" "$t0" 15) opening_x=$(percent "$xvfb_pid" "$x0" 15)
vantrel_mem_open=$(peak_kb "$app_pid")
# A 5 from the palette onto cell (0, 0), through the door's opening; the
# window shakes once.
xdotool mousemove --sync $((L + 56 + 165)) $((T + 404 + 33)) click 1
sleep 0.3
xdotool mousemove --sync $((L + 121)) $((T + 89)) click 1
sleep 3
# Ignation: the search, then the reveal of the 80 other cells.
xdotool mousemove --sync $((L + 420 + 193)) $((T + 324 + 35)) click 1
t0=$(cpu_ticks "$app_pid") x0=$(cpu_ticks "$xvfb_pid")
sleep 16
reveal=$(percent "$app_pid" "$t0" 16) reveal_x=$(percent "$xvfb_pid" "$x0" 16)
stop_app

# Waits until the process has used at most a tick of CPU in three whole
# seconds (a reveal uses a few a second, with pauses between the cells),
# for at most SECONDS.
wait_quiet() {
  local t deadline=$((SECONDS + $2))
  while ((SECONDS < deadline)); do
    t=$(cpu_ticks "$1")
    sleep 3
    (($(cpu_ticks "$1") - t <= 1)) && return 0
  done
  echo "desktop_bench: $1 still busy after $2 s" >&2
}
open_dialog() { [ -n "$(xdotool search --onlyvisible --name '^Open a grid$' 2>/dev/null)" ]; }
grid=$DS_DIR/grid.txt
cp "$(dirname "$0")/../examples/sample.txt" "$grid"
# The whole story, STORY_RUNS times: story_rss and story_peak in kB.
story_rss_kb=() story_peak_kb=()
for ((i = 0; i < story_runs; i++)); do
  start "$vantrel"
  sleep 10 # the power-on
  wait_quiet "$app_pid" 20
  xdotool mousemove --sync $((L + 40)) $((T + 163)) click 1
  sleep 10 # the door's opening
  wait_quiet "$app_pid" 20
  xdotool mousemove --sync $((L + 420 + 37)) $((T + 324 + 35)) click 1
  ds_wait_for 30 open_dialog || { echo "desktop_bench: no open dialog" >&2; exit 1; }
  xdotool type --delay 20 "$grid"
  xdotool key Return
  sleep 2
  wait_quiet "$app_pid" 20
  xdotool mousemove --sync $((L + 420 + 193)) $((T + 324 + 35)) click 1
  sleep 5 # the search, then the reveal
  wait_quiet "$app_pid" 60
  sleep 5 # at rest
  story_rss_kb+=("$(rss_kb "$app_pid")")
  # OFF: the power-off's chain, then the end; the last reading is the peak.
  xdotool mousemove --sync $((L + 40)) $((T + 39)) click 1
  peak=$(peak_kb "$app_pid")
  for _ in $(seq 600); do
    p=$(peak_kb "$app_pid" 2>/dev/null) || break
    [ -n "$p" ] || break # gone, or a zombie
    peak=$p
    sleep 0.1
  done
  story_peak_kb+=("$peak")
  stop_app
done
story_rss=$(printf '%s\n' "${story_rss_kb[@]}" | median)
story_peak=$(printf '%s\n' "${story_peak_kb[@]}" | median)

ratio() { echo "scale=2; $1 / $2" | bc; }
# The same, or "-" when the second is 0.
ratio_or_dash() { if [ "$(echo "$2 == 0" | bc)" = 1 ]; then echo -; else ratio "$1" "$2"; fi; }
mb() { echo "scale=1; $1 / 1024" | bc; }
printf '%-52s %10s %12s %7s\n' "figure" "vantrel" "bare window" "ratio"
printf '%-52s %8s ms %9s ms %6sx\n' "start to first presented frame (median)" "$vantrel_start" "$bare_start" "$(ratio "$vantrel_start" "$bare_start")"
printf '%-52s %7s MB %9s MB %6sx\n' "peak memory, 1.5 s after the start" "$(mb "$vantrel_mem_started")" "$(mb "$bare_mem")" "$(ratio "$vantrel_mem_started" "$bare_mem")"
printf '%-52s %7s MB %9s MB %6sx\n' "peak memory after the power-on" "$(mb "$vantrel_mem_on")" "$(mb "$bare_mem")" "$(ratio "$vantrel_mem_on" "$bare_mem")"
printf '%-52s %7s MB %9s MB %6sx\n' "peak memory after the door's opening" "$(mb "$vantrel_mem_open")" "$(mb "$bare_mem")" "$(ratio "$vantrel_mem_open" "$bare_mem")"
printf '%-52s %7s MB %9s MB %6sx\n' "memory at rest after the reveal of a loaded puzzle" "$(mb "$story_rss")" "$(mb "$bare_rss")" "$(ratio "$story_rss" "$bare_rss")"
printf '%-52s %7s MB %9s MB %6sx\n' "peak memory of a whole story, OFF up to the end" "$(mb "$story_peak")" "$(mb "$bare_mem")" "$(ratio "$story_peak" "$bare_mem")"
printf '%-52s %8s %%\n' "CPU while idle after the power-on (5 s)" "$idle"
printf '%-52s %10s %12s %7s\n' "" "vantrel" "X server" "ratio"
printf '%-52s %8s %% %10s %% %6sx\n' "CPU while the door opens and the controls light (15 s)" "$opening" "$opening_x" "$(ratio_or_dash "$opening" "$opening_x")"
printf '%-52s %8s %% %10s %% %6sx\n' "CPU during the reveal of a solve (16 s)" "$reveal" "$reveal_x" "$(ratio_or_dash "$reveal" "$reveal_x")"
echo "starts (ms): vantrel ${vantrel_ms[*]}; bare window ${bare_ms[*]}"
echo "stories (kB): at rest ${story_rss_kb[*]}; peak ${story_peak_kb[*]}; bare window at rest ${bare_rss_kb[*]}"
