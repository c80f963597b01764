#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The programs' own options in the usual GNU form: --help (a usage line, one
# line per option) and --version on standard output with status 0, answered
# without a display; an unknown option or a wrong operand: one line on
# standard error that says what is wrong and points to --help, status 2,
# nothing on standard output.
#   command_line.sh VERSION PROGRAM...
# Each PROGRAM gets the common cases; those named below get their own too.
set -uo pipefail
version=$1
shift
work=$(mktemp -d "${TMPDIR:-/tmp}/vantrel-command-line.XXXXXX")
trap 'rm -rf "$work"' EXIT
export XDG_RUNTIME_DIR=$work HOME=$work
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM

failed=0
# expect PROGRAM STATUS STDOUT STDERR -- ARGS...: STDOUT and STDERR are
# extended regular expressions the whole stream must match somewhere, or ""
# for an empty stream.
expect() {
  local program=$1 want_status=$2 want_out=$3 want_err=$4
  shift 5
  local status=0
  timeout 20 "$program" "$@" >"$work/out" 2>"$work/err" </dev/null || status=$?
  local what problems=()
  what="$(basename "$program") $*"
  [ "$status" = "$want_status" ] || problems+=("status $status, not $want_status")
  for stream in out err; do
    local want
    [ $stream = out ] && want=$want_out || want=$want_err
    if [ -z "$want" ]; then
      [ -s "$work/$stream" ] && problems+=("std$stream is not empty")
    elif ! grep -Eq -- "$want" "$work/$stream"; then
      problems+=("std$stream does not match /$want/")
    fi
  done
  if [ ${#problems[@]} -gt 0 ]; then
    failed=1
    echo "FAILED ($what): ${problems[*]}" >&2
    sed 's/^/  stdout: /' "$work/out" >&2
    sed 's/^/  stderr: /' "$work/err" >&2
  else
    echo "ok ($what): status $status"
  fi
}

for program in "$@"; do
  name=$(basename "$program")
  usage="^usage: $name "
  expect "$program" 0 "$usage" "" -- --help
  expect "$program" 0 "$usage" "" -- -h
  # Help: a line for each option.
  expect "$program" 0 "^ +-h, --help " "" -- --help
  expect "$program" 0 "^ +--version " "" -- --help
  expect "$program" 0 "^$name $version\$" "" -- --version
  expect "$program" 0 "GPL.*3 or later" "" -- --version
  see_help=" \\(see $name --help\\)\$"
  expect "$program" 2 "" "^$name: unknown option --no-such-option$see_help" -- --no-such-option
  expect "$program" 2 "" "^$name: unknown option -x$see_help" -- -x
  # One line, not the whole help.
  timeout 20 "$program" -x 2>"$work/err" >/dev/null
  if [ "$(wc -l <"$work/err")" != 1 ]; then
    failed=1
    echo "FAILED ($name -x): $(wc -l <"$work/err") lines on standard error, not 1" >&2
  fi

  case $name in
  vantrel)
    # One puzzle file at most; it and --mute need the display like no
    # option at all.
    expect "$program" 1 "" "^vantrel: no X display" -- puzzle.txt
    expect "$program" 2 "" "^vantrel: one puzzle file at a time$see_help" -- a.txt b.txt
    expect "$program" 0 "^ +--mute " "" -- --help
    expect "$program" 0 "^ +--quick " "" -- --help
    expect "$program" 0 "^Keys, with the controls open:" "" -- --help
    expect "$program" 1 "" "^vantrel: no X display" -- --mute
    expect "$program" 1 "" "^vantrel: no X display" -- --mute puzzle.txt
    expect "$program" 1 "" "^vantrel: no X display" -- --quick
    ;;
  vantrel-solve)
    # A file at least.
    expect "$program" 2 "" "^vantrel-solve: no FILE to solve" --
    ;;
  vantrel-stage)
    # Exactly one script; after "--" a name starting with a dash is one.
    expect "$program" 2 "" "^vantrel-stage: no SCRIPT to run" --
    expect "$program" 2 "" "^vantrel-stage: one script at a time$see_help" -- a.stage b.stage
    expect "$program" 2 "" "^vantrel-stage: cannot open -missing.stage$see_help" -- -- -missing.stage
    expect "$program" 0 "^ +--quick " "" -- --help
    expect "$program" 2 "" "^vantrel-stage: no SCRIPT to run" -- --quick
    ;;
  esac
done
exit $failed
