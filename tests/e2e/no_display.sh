#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# With no X display the program says so in one line and ends with status 1:
# no abort, no core dump, nothing on standard output.
#   no_display.sh VANTREL
set -uo pipefail
vantrel=$1
work=$(mktemp -d "${TMPDIR:-/tmp}/vantrel-no-display.XXXXXX")
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR=$work HOME=$work

# A display number that no server answers.
free=99
while [ -e "/tmp/.X11-unix/X$free" ] || [ -e "/tmp/.X$free-lock" ]; do free=$((free + 1)); done

failed=0
check() {
  local what=$1
  shift
  local status=0
  timeout 20 env "$@" "$vantrel" >"$work/out" 2>"$work/err" || status=$?
  local lines
  lines=$(wc -l <"$work/err")
  if [ "$status" -ne 1 ] || [ "$lines" -ne 1 ] || [ -s "$work/out" ] || ! grep -qi 'display' "$work/err"; then
    echo "FAILED ($what): status $status, $lines line(s) on stderr, $(wc -c <"$work/out") bytes on stdout" >&2
    sed 's/^/  stderr: /' "$work/err" >&2
    failed=1
  else
    echo "ok ($what): $(cat "$work/err")"
  fi
}
check "DISPLAY not set" -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM
check "DISPLAY names no server" -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=:$free
# On a Wayland desktop the program still wants XWayland.
check "Wayland only" -u DISPLAY -u QT_QPA_PLATFORM WAYLAND_DISPLAY=wayland-0
check "Qt asked for Wayland" -u DISPLAY QT_QPA_PLATFORM=wayland
exit $failed
