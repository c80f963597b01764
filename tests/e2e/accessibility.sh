#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The program as a screen reader reads it over AT-SPI on a real X server:
# the application named Vantrel, its buttons with their names and lit or
# dark states, the grid's 81 named cells, a typed digit renaming its cell,
# and the console's line about the drop spoken as it is typed. Skipped
# (77) when the accessibility bus cannot start.
#   accessibility.sh VANTREL ARTIFACTS_DIR
set -euo pipefail
vantrel=$1
E2E_NAME=accessibility E2E_ARTIFACTS=$2
. "$(dirname "$0")/e2e_lib.sh"
reader=$(dirname "$0")/accessibility_reader.py
# The system's Python, which has AT-SPI's bindings (python3-gi, gir1.2-atspi-2.0).
python=/usr/bin/python3

ds_start
e2e_log "desktop $DISPLAY ready"

# A session bus of the desktop's own, and the accessibility bus on it.
launcher=/usr/libexec/at-spi-bus-launcher
if ! command -v dbus-daemon >/dev/null || [ ! -x "$launcher" ] ||
  ! "$python" -c 'import gi; gi.require_version("Atspi", "2.0")' 2>/dev/null; then
  echo "[$E2E_NAME] SKIPPED: no D-Bus, AT-SPI bus launcher or AT-SPI for Python" >&2
  exit 77
fi
export DBUS_SESSION_BUS_ADDRESS=unix:path=$DS_DIR/session-bus
ds_spawn "$DS_DIR/session-bus.log" dbus-daemon --session --nofork --address="$DBUS_SESSION_BUS_ADDRESS"
ds_wait_for 10 test -S "$DS_DIR/session-bus" || {
  echo "[$E2E_NAME] SKIPPED: the session bus did not start" >&2
  exit 77
}
ds_spawn "$DS_DIR/at-spi.log" "$launcher" --launch-immediately
a11y_bus() {
  dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus org.a11y.Bus.GetAddress 2>/dev/null |
    grep -q unix
}
ds_wait_for 10 a11y_bus || {
  echo "[$E2E_NAME] SKIPPED: the accessibility bus did not start" >&2
  exit 77
}
e2e_log "accessibility bus ready"

QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 e2e_launch "$vantrel"
eye_lit() { e2e_is_colour $((L + 420 + 92)) $((T - 50 + 112)) 'r > 150 && g < 90 && b < 90'; }
e2e_poll 40 power-on eye_lit

tree=$E2E_WORK/tree.txt
read_tree() { "$python" "$reader" tree >"$tree" 2>"$E2E_WORK/reader.log"; }
# tree_has PATTERN: a line of the tree matches (grep -E).
tree_has() {
  read_tree || true
  E2E_MSG="$(wc -l <"$tree") lines read"
  grep -q -E "$1" "$tree"
}
e2e_poll 20 tree-read tree_has '^application\|Vantrel\|'
cp "$tree" "$E2E_WORK/tree-at-start.txt"

cells=$(grep -c -E '^ +table cell\|row [1-9], column [1-9], ' "$tree" || true)
[ "$cells" -eq 81 ] || e2e_fail "$cells named cells, not 81"
grep -q -E '^ +table\|Grid\|' "$tree" || e2e_fail "no table named Grid"
grep -q -E '^ +table cell\|row 3, column 5, empty\|' "$tree" || e2e_fail "no empty cell at row 3, column 5"
for name in Play OFF "Number 5" Delete Open Save New Ignation; do
  grep -q -E "^ +push button\|$name\|" "$tree" || e2e_fail "no button named $name"
done
for window in Numbers Commands Eye Door; do
  grep -q -E "^  [a-z ]+\|$window\|" "$tree" || e2e_fail "no window named $window"
done
grep -q -E '^ +push button\|Ignation\|-' "$tree" || e2e_fail "Ignation not dark before the controls light"

# PLAY lights the controls.
e2e_click $((L + 40)) $((T + 163))
e2e_poll 60 controls-lit tree_has '^ +push button\|Number 5\|enabled'
e2e_poll 20 commands-lit tree_has '^ +push button\|Ignation\|enabled'

# A click on cell (0, 0) gives the grid the keyboard; a typed 5 drops there,
# and the console types its line.
"$python" "$reader" listen 40 >"$E2E_WORK/spoken.txt" 2>"$E2E_WORK/listener.log" &
listener=$!
spoken_has() {
  E2E_MSG="$(grep -c '^insert|' "$E2E_WORK/spoken.txt" || true) lines spoken"
  grep -q -F "$1" "$E2E_WORK/spoken.txt"
}
e2e_poll 10 listening spoken_has listening
e2e_click $((L + 121)) $((T + 89))
sleep 0.5
xdotool key 5
e2e_poll 20 cell-renamed tree_has '^ +table cell\|row 1, column 1, 5, given\|.*focused'
e2e_poll 20 drop-spoken spoken_has 'insert|Dropping N°5...'
kill "$listener" 2>/dev/null || true
wait "$listener" 2>/dev/null || true
e2e_log "spoken: $(grep '^insert|' "$E2E_WORK/spoken.txt" | tr '\n' ' ')"
# A line is spoken once, whole: never a character at a time.
if grep -q -E '^insert\|.$' "$E2E_WORK/spoken.txt"; then
  e2e_fail "the console spoke single characters: $(head -5 "$E2E_WORK/spoken.txt")"
fi

# A double click on the eye ends the program.
e2e_double_click $((L + 420 + 112)) $((T - 50 + 112))
e2e_wait_exit 10
[ "$E2E_EXIT" = 0 ] || e2e_fail "the program did not end on the eye's double click (exit $E2E_EXIT)"
e2e_log "passed"
