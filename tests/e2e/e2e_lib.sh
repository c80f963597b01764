# SPDX-License-Identifier: GPL-3.0-or-later
# shellcheck shell=bash
# Shared by the end-to-end tests: a private desktop (tools/desktop-session),
# the program under test, screenshots polled until a condition holds, and
# the artefacts of a failed run.
#
# A test sets E2E_NAME and E2E_ARTIFACTS before sourcing this file.

e2e_here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=../../tools/desktop-session
. "$e2e_here/../../tools/desktop-session"

E2E_NAME=${E2E_NAME:-e2e}
E2E_ARTIFACTS=${E2E_ARTIFACTS:-${TMPDIR:-/tmp}/vantrel-e2e-artifacts}/$E2E_NAME
E2E_WORK=$(mktemp -d "${TMPDIR:-/tmp}/vantrel-$E2E_NAME.XXXXXX")
E2E_SHOT=$E2E_WORK/now.miff
E2E_APP_PID=""
E2E_APP_LOG=$E2E_WORK/app.log
E2E_STEP=0
E2E_FAILED=0
E2E_MSG=""   # what the last check measured, for the failure report
# A program built with a sanitizer runs several times slower: every wait of
# e2e_poll and e2e_wait_exit stretches by this whole factor.
E2E_SLOWDOWN=${E2E_SLOWDOWN:-1}

# The main window is centred on the 1280x1024 screen; the others sit at
# fixed offsets from its top-left corner (L, T).
L=$(((1280 - 700) / 2))
T=$(((1024 - 505) / 2))

e2e_log() { printf '[%s %5.1fs] %s\n' "$E2E_NAME" "$(e2e_elapsed)" "$*"; }
e2e_start_time=$(date +%s.%N)
e2e_elapsed() { echo "$(date +%s.%N) - $e2e_start_time" | bc; }

# Whether the program's output holds a sanitizer's report (a data race
# found by ThreadSanitizer and the like).
e2e_sanitizer_report() {
  [ -f "$E2E_APP_LOG" ] && grep -q -E '^(WARNING|ERROR): [A-Za-z]*Sanitizer' "$E2E_APP_LOG"
}

e2e_cleanup() {
  local status=$?
  set +e
  if [ -n "$E2E_APP_PID" ] && kill -0 "$E2E_APP_PID" 2>/dev/null; then
    kill "$E2E_APP_PID" 2>/dev/null
    sleep 0.5
    kill -9 "$E2E_APP_PID" 2>/dev/null
    wait "$E2E_APP_PID" 2>/dev/null
  fi
  ds_stop
  if e2e_sanitizer_report; then
    if [ "$E2E_FAILED" -eq 0 ]; then
      echo "[$E2E_NAME] FAILED: a sanitizer report in the program's output:" >&2
      cat "$E2E_APP_LOG" >&2
    fi
    E2E_FAILED=1
    case $status in 0 | 77) status=1 ;; esac
  fi
  # 77: skipped, not failed.
  if { [ "$status" -ne 0 ] && [ "$status" -ne 77 ]; } || [ "$E2E_FAILED" -ne 0 ]; then
    mkdir -p "$E2E_ARTIFACTS"
    [ -f "$E2E_APP_LOG" ] && cp "$E2E_APP_LOG" "$E2E_ARTIFACTS/program-output.txt"
    for f in "$E2E_WORK"/*.png; do [ -e "$f" ] && cp "$f" "$E2E_ARTIFACTS/"; done
    # The stage's pictures of the same moments, when the test compares with them.
    for f in "$E2E_WORK"/*.ref; do [ -e "$f" ] && cp "$f" "$E2E_ARTIFACTS/$(basename "${f%.ref}").png"; done
    echo "[$E2E_NAME] screenshots and the program's output are kept in $E2E_ARTIFACTS" >&2
  fi
  rm -rf "$E2E_WORK"
  exit "$status"
}
rm -rf "$E2E_ARTIFACTS"
trap e2e_cleanup EXIT
trap 'exit 130' INT TERM
# Under set -e a command that fails ends the script without a word of its
# own: say which one, and where (not from inside a command substitution,
# whose status the caller may mean to test).
if [[ $- == *e* ]]; then
  set -E
  trap 'e2e_status=$?; [ "$BASH_SUBSHELL" = 0 ] &&
    echo "[$E2E_NAME] FAILED: status $e2e_status of \"$BASH_COMMAND\" (${BASH_SOURCE[0]##*/}, line $LINENO)" >&2' ERR
fi

# A screenshot worth keeping, in the work folder (copied out on failure).
e2e_keep() {
  E2E_STEP=$((E2E_STEP + 1))
  convert "$E2E_SHOT" "png:$E2E_WORK/$(printf '%02d' "$E2E_STEP")-$1.png"
}

e2e_fail() {
  E2E_FAILED=1
  echo "[$E2E_NAME] FAILED: $*" >&2
  [ -n "$E2E_MSG" ] && echo "[$E2E_NAME] last measured: $E2E_MSG" >&2
  if [ -n "$E2E_APP_PID" ] && ! kill -0 "$E2E_APP_PID" 2>/dev/null; then
    echo "[$E2E_NAME] the program is no longer running; its output:" >&2
    cat "$E2E_APP_LOG" >&2
  fi
  exit 1
}

# What the user sees, composited. (xwd reads each window's own pixels and
# so misses the blending.)
e2e_shot() { import -silent -window root "miff:$E2E_SHOT"; }

# e2e_poll SECONDS NAME CHECK [ARGS...]: screenshots until CHECK accepts one.
# The screenshot that satisfied the check (or the last one) is kept as NAME.
e2e_poll() {
  local seconds=$(($1 * E2E_SLOWDOWN)) name=$2
  shift 2
  local deadline
  deadline=$(echo "$(date +%s.%N) + $seconds" | bc)
  while :; do
    if [ -n "$E2E_APP_PID" ] && ! kill -0 "$E2E_APP_PID" 2>/dev/null; then
      e2e_shot
      e2e_keep "$name-gone"
      e2e_fail "the program ended while waiting for: $name"
    fi
    e2e_shot
    if "$@"; then
      e2e_keep "$name"
      e2e_log "ok: $name ($E2E_MSG)"
      return 0
    fi
    if [ "$(echo "$(date +%s.%N) > $deadline" | bc)" = 1 ]; then
      e2e_keep "$name-timeout"
      e2e_fail "no '$name' within ${seconds}s"
    fi
    sleep 0.3
  done
}

# Starts the program under test with its output in the log (a report of
# the run before fails the test first).
e2e_launch() {
  if e2e_sanitizer_report; then exit 1; fi
  "$@" >"$E2E_APP_LOG" 2>&1 &
  E2E_APP_PID=$!
  e2e_log "started $1 (pid $E2E_APP_PID)"
}

# Waits up to SECONDS for the program to end; E2E_EXIT is its exit status,
# or "running".
E2E_EXIT=""
e2e_wait_exit() {
  local tries=$(($1 * 10 * E2E_SLOWDOWN))
  E2E_EXIT=running
  while ((tries-- > 0)); do
    if ! kill -0 "$E2E_APP_PID" 2>/dev/null; then
      E2E_EXIT=0
      wait "$E2E_APP_PID" || E2E_EXIT=$?
      E2E_APP_PID=""
      return 0
    fi
    sleep 0.1
  done
}

# e2e_ended WHAT: the program ended with status 0 within 10 s and left no
# window (an error report, a message box, would have kept it up).
e2e_ended() {
  e2e_wait_exit 10
  [ "$E2E_EXIT" = 0 ] || e2e_fail "$1: status $E2E_EXIT (wanted 0 within 10 s)"
  local left
  left=$(e2e_program_windows | wc -l)
  [ "$left" -eq 0 ] || e2e_fail "$1: $left windows of the program left"
  e2e_log "ok: $1 ended the program with status 0, no window left"
}

# The window id of a shown window of the program by its internal name
# (fMain, fHAL, ...: the window's role, since every title is the program's
# name), or of another window by its title.
e2e_window() {
  local id
  for id in $(e2e_program_windows); do
    if xprop -id "$id" WM_WINDOW_ROLE 2>/dev/null | grep -q "= \"$1\"\$"; then
      echo "$id"
      return 0
    fi
  done
  xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -n 1
}

# The ids of the program's shown windows.
e2e_program_windows() { xdotool search --onlyvisible --class '^Vantrel$' 2>/dev/null || true; }

# The window manager's stacking of the windows it manages, bottom to top,
# one decimal id a line.
e2e_stacking() {
  local id
  xprop -root _NET_CLIENT_LIST_STACKING 2>/dev/null | sed -n 's/.*# //p' | tr ',' '\n' |
    while read -r id; do [ -n "$id" ] && echo $((id)); done
}

# Whether window ABOVE stands higher than window BELOW in that stacking.
e2e_stands_above() {
  local order above below
  order=$(e2e_stacking)
  above=$(grep -n -x "$1" <<<"$order" | cut -d: -f1)
  below=$(grep -n -x "$2" <<<"$order" | cut -d: -f1)
  [ -n "$above" ] && [ -n "$below" ] && [ "$above" -gt "$below" ]
}

# "X Y" of a window's top-left corner on the screen.
e2e_window_place() {
  xdotool getwindowgeometry "$1" | awk '/Position/ { split($2, p, ","); print p[1], p[2] }'
}

# The six windows and their offsets from the main window's top-left, as
# src/windows/layout.h places them: "NAME DX DY" a line.
E2E_WINDOWS="fMain 0 0
fHAL 420 -50
fDoor 86 54
fDisplay 420 190
fNumberButtons 56 404
fCommandButtons 420 324"

# e2e_placed X Y: whether all six windows stand where they belong around a
# main window at X, Y (for e2e_poll or ds_wait_for).
e2e_placed() {
  local name dx dy want got
  while read -r name dx dy; do
    want="$(($1 + dx)) $(($2 + dy))"
    got=$(e2e_window_place "$(e2e_window "$name")" 2>/dev/null || true)
    E2E_MSG="$name at '$got', wanted $want"
    [ "$got" = "$want" ] || return 1
  done <<<"$E2E_WINDOWS"
  E2E_MSG="all six windows around ($1, $2)"
}

# Clicks at a point of the screen.
e2e_click() { xdotool mousemove --sync "$1" "$2" click 1; }
e2e_double_click() { xdotool mousemove --sync "$1" "$2" click --repeat 2 --delay 120 1; }

# --- reference pictures from the stage ----------------------------------

# e2e_stage_refs STAGE: runs the story in $E2E_WORK/story.txt on the stage
# (its output in story.out); the pictures it shot as ref-NAME.png are kept as
# ref-NAME.ref, out of the numbering of this run's screenshots.
e2e_stage_refs() {
  "$1" "$E2E_WORK/story.txt" >"$E2E_WORK/story.out" 2>&1 ||
    e2e_fail "vantrel-stage could not run the story: $(cat "$E2E_WORK/story.out")"
  local f
  for f in "$E2E_WORK"/ref-*.png; do mv "$f" "${f%.png}.ref"; done
}

# e2e_story_opened [--poweron]: the head of a story, on standard output:
# the console powered on (shot as ref-poweron with --poweron), PLAY clicked,
# and the console open, shot as ref-open.
e2e_story_opened() {
  echo "until-quiet 20000"
  if [ "${1:-}" = --poweron ]; then echo "shot $E2E_WORK/ref-poweron.png"; fi
  echo "click fMain bPlay"
  echo "until-quiet 30000"
  echo "shot $E2E_WORK/ref-open.png"
}

# e2e_story_loaded GRID: the story of e2e_story_opened, then the grid file
# GRID opened with Load, shot as ref-loaded.
e2e_story_loaded() {
  e2e_story_opened
  echo "open-file $1"
  echo "click fCommandButtons bLoad"
  echo "until-quiet 30000"
  echo "shot $E2E_WORK/ref-loaded.png"
}

# The reference picture NAME.
ref() { echo "$E2E_WORK/ref-$1.ref"; }

# --- reading screenshots -------------------------------------------------

# "R G B" of one pixel of the current screenshot.
e2e_pixel() {
  convert "$E2E_SHOT" -crop "1x1+$1+$2" +repage -depth 8 txt:- |
    sed -n '2s/^[^(]*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p'
}

# e2e_is_colour X Y RULE: RULE is an awk condition on r, g and b.
e2e_is_colour() {
  local rgb
  rgb=$(e2e_pixel "$1" "$2")
  E2E_MSG="pixel ($1,$2) is $rgb"
  echo "$rgb" | awk "{ r = \$1; g = \$2; b = \$3; exit !($3) }"
}

# Pixels that differ (beyond 10%) between a region of the current
# screenshot and the same region of a reference picture.
e2e_region_diff() {
  local ref=$1 geometry=$2
  compare -metric AE -fuzz 10% "$E2E_SHOT[$geometry]" "$ref[$geometry]" null: 2>&1 | cut -d' ' -f1
}

# e2e_region_matches REF WxH+X+Y [TOLERANCE]
e2e_region_matches() {
  local diff
  diff=$(e2e_region_diff "$1" "$2")
  E2E_MSG="$diff pixels of $2 differ from $(basename "$1")"
  [ "$diff" -le "${3:-10}" ] 2>/dev/null
}

# The fraction (0..100) of the pixels of each of the 81 grid cells that
# are white (digits drawn white), as 81 numbers in row order.
e2e_grid_white() {
  convert "$E2E_SHOT" -crop "270x270+$((L + 106))+$((T + 74))" +repage -separate -evaluate-sequence min \
    -threshold 85% -scale '9x9!' -depth 8 txt:- |
    awk -F'[(),]' 'NR > 1 { printf "%d ", $3 * 100 / 255 }'
}

# The number of bright green pixels inside a grid cell (col, row).
e2e_cell_green() {
  convert "$E2E_SHOT" -crop "22x22+$((L + 106 + 30 * $1 + 4))+$((T + 74 + 30 * $2 + 4))" +repage \
    -fx 'g > 0.7 && r < 0.6 && b < 0.6 ? 1 : 0' -format '%[fx:int(mean * w * h + 0.5)]' info:
}
