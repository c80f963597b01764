#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The real program and a sound server that fails under it (PulseAudio on a
# null sink, on Xvfb with xcompmgr and openbox):
#  1. its streams carry the program's name, icon and role; the server is
#     killed in the middle of the greeting and back at once; Play
#     opens the door, and its sounds play on the restarted server; the
#     default sink changes while they play: they move there, and the next
#     sounds start there;
#  2. with the user's own stream properties, which win over ours; OFF, and
#     the server is killed in the middle of the goodbye and back only after
#     five seconds: the power-off chain, which waits for the end of each of
#     its sounds, still ends the program in its time, and its sounds asked
#     for after the server is back play on it;
#  3. --mute: the console works and never connects to the server.
# Every time the chains go on (power-on, the door, the power-off), the
# program ends with status 0, no window is left over, and it says nothing on
# its standard error.
#   sound_server.sh VANTREL VANTREL_STAGE ARTIFACTS_DIR
set -euo pipefail
vantrel=$1 stage=$2
E2E_NAME=sound_server E2E_ARTIFACTS=$3
. "$(dirname "$0")/e2e_lib.sh"

# The stage's pictures of the console at rest after power-on, with the door
# open, and closed again.
{
  e2e_story_opened --poweron
  cat <<EOF
click fMain bPlay
until-quiet 30000
shot $E2E_WORK/ref-closed.png
EOF
} >"$E2E_WORK/story.txt"
e2e_stage_refs "$stage"

ds_start
e2e_log "desktop $DISPLAY ready"

console_line() { echo "228x13+$((L + 420))+$((T + 190 + 4 + 13 * $1))"; }
# The console at rest with the door closed (PLAY to start) or open.
at_rest() {
  e2e_region_matches "$(ref "$1")" "270x270+$((L + 106))+$((T + 74))" 10 || { E2E_MSG="grid: $E2E_MSG"; return 1; }
  e2e_region_matches "$(ref "$1")" "$(console_line "$2")" 0 || { E2E_MSG="console: $E2E_MSG"; return 1; }
}
powered_on() { at_rest poweron 2; }
opened() { at_rest open 1; }
closed() { at_rest closed 2; }
play() { e2e_click $((L + 40)) $((T + 163)); }

# The program's sink inputs now, as "INDEX SINK" lines.
streams() { pactl list short sink-inputs 2>/dev/null | awk '{ print $1, $2 }'; }
# The properties of the program's first sink input and of its clients.
stream_properties() { pactl list sink-inputs 2>/dev/null | awk '/^Sink Input #/ { n++ } n == 1'; }
client_names() { pactl list clients 2>/dev/null | sed -n 's/^\t*application.name = //p' | grep -v '"pactl"' || true; }
playing() { [ -n "$(streams)" ]; }
connected() { [ -n "$(client_names)" ]; }
# Every sink input that appears from now on, as "INDEX SINK" lines in FILE;
# the watcher ends with the server.
watch_streams() {
  ds_spawn "$1" bash -c 'pactl subscribe | while read -r line; do
    case $line in
    *"new'\'' on sink-input #"*) pactl list short sink-inputs | awk -v n="${line##*#}" '\''$1 == n { print $1, $2 }'\'' ;;
    esac
  done'
}
# has_property NAME VALUE: the first sink input carries it.
has_property() {
  grep -q "^[[:space:]]*$1 = \"$2\"\$" <<<"$(stream_properties)" || e2e_fail "sink input without $1 = \"$2\": $(stream_properties)"
}

# The six windows and nothing else (an error report, a message box).
six_windows() {
  local shown
  shown=$(e2e_program_windows | wc -l)
  [ "$shown" -eq 6 ] || e2e_fail "$1: $shown windows of the program shown (an error report?), not 6"
}

# The double click on the eye ends the program at once.
end_program() {
  six_windows "$1"
  e2e_double_click $((L + 420 + 112)) $((T - 50 + 112))
  ended "$1" 10
}

# ended WHAT SECONDS: the program ended with status 0 within SECONDS, left
# no window and said nothing on its standard error.
ended() {
  e2e_wait_exit "$2"
  [ "$E2E_EXIT" = 0 ] || e2e_fail "$1: status $E2E_EXIT (wanted 0 within $2 s)"
  local left
  left=$(e2e_program_windows | wc -l)
  [ "$left" -eq 0 ] || e2e_fail "$1: $left windows of the program left"
  local noise
  noise=$(cat "$E2E_APP_LOG")
  [ -z "$noise" ] || e2e_fail "$1: the program said: $noise"
  e2e_log "ok: $1: ended with status 0, nothing said"
}

# 1. Named streams, the server back at once, another default sink.
e2e_launch "$vantrel"
ds_wait_for 40 playing || e2e_fail "no sound of the greeting on the server"
has_property application.name Vantrel
has_property application.icon_name vantrel
has_property media.role game
[ "$(client_names | sort -u)" = '"Vantrel"' ] || e2e_fail "the program's clients are named $(client_names)"
e2e_log "ok: the greeting plays as Vantrel, icon vantrel, role game"

sleep 0.3
ds_kill_sound
e2e_log "sound server killed in the middle of the greeting"
sleep 0.5
ds_start_sound
e2e_log "sound server restarted"
watch_streams "$E2E_WORK/streams-restarted.txt"
e2e_poll 40 power-on powered_on
sleep 0.5
play
ds_wait_for 20 test -s "$E2E_WORK/streams-restarted.txt" || e2e_fail "no sound of the door on the restarted server"
[ "$(client_names | sort -u)" = '"Vantrel"' ] || e2e_fail "the program's clients on the restarted server are named $(client_names)"
e2e_log "ok: the door's sounds play on the restarted server as Vantrel: $(head -n 1 "$E2E_WORK/streams-restarted.txt")"
pactl load-module module-null-sink sink_name=second >/dev/null
second=$(pactl list short sinks | awk '$2 == "second" { print $1 }')
playing_then=$(streams)
pactl set-default-sink second
e2e_log "default sink changed to 'second' (#$second) while the door's sounds play: $(tr '\n' ' ' <<<"$playing_then")"
# The streams go to the default sink, whichever it is: those playing move.
followed() { [ -z "$(streams | awk -v s="$second" '$2 != s')" ]; }
ds_wait_for 3 followed || e2e_fail "the sounds playing stayed on the old default sink: $(streams)"
e2e_log "ok: the sounds playing moved to the new default sink: $(streams | tr '\n' ' ')"
e2e_poll 60 door-open opened
on_second() { grep -q " $second\$" "$E2E_WORK/streams-restarted.txt"; }
if ! on_second; then
  play
  e2e_poll 60 door-closed closed
fi
on_second || e2e_fail "no sound on the new default sink: $(cat "$E2E_WORK/streams-restarted.txt")"
e2e_log "ok: sounds on the new default sink: $(grep " $second\$" "$E2E_WORK/streams-restarted.txt" | head -n 1)"
end_program "server back at once"

# 2. The user's properties; the server away for five seconds in the middle
# of the power-off. The chain's sounds last 142 s.
PULSE_PROP_OVERRIDE="media.role='music' application.icon_name='my-icon'" e2e_launch "$vantrel"
ds_wait_for 40 playing || e2e_fail "no sound of the greeting on the server"
has_property application.name Vantrel
has_property application.icon_name my-icon
has_property media.role music
e2e_log "ok: the user's role and icon win over the program's"
e2e_poll 40 power-on powered_on
six_windows "before OFF"
e2e_click $((L + 40)) $((T + 39))
# The shutdown sound, then a second's pause, then the goodbye.
sleep 2
ds_wait_for 10 playing || e2e_fail "no sound of the power-off on the server"
ds_kill_sound
e2e_log "sound server killed in the middle of the goodbye"
sleep 5
ds_start_sound
watch_streams "$E2E_WORK/streams-late.txt"
e2e_log "sound server restarted"
# While the goodbye plays on the clock, the program looks for the server
# every second.
back=$(e2e_elapsed)
ds_wait_for 20 connected || e2e_fail "the program did not connect again while the goodbye played on the clock"
e2e_log "ok: connected again $(echo "$(e2e_elapsed) - $back" | bc) s after the restart"
ds_wait_for 120 test -s "$E2E_WORK/streams-late.txt" || true
e2e_log "the next sound on the server $(echo "$(e2e_elapsed) - $back" | bc) s after the restart"
ended "the power-off, server back after 5 s" 300
[ -s "$E2E_WORK/streams-late.txt" ] || e2e_fail "the rest of the power-off played on the clock, not on the restarted server"
e2e_log "ok: the rest of the power-off played on the restarted server: $(tr '\n' ' ' <"$E2E_WORK/streams-late.txt")"

# 3. Muted: the chains run on the clock, the server never hears of it.
e2e_launch "$vantrel" --mute
e2e_poll 40 power-on powered_on
play
e2e_poll 60 door-open opened
[ -z "$(client_names)" ] || e2e_fail "muted, the program connected to the sound server as $(client_names)"
e2e_log "ok: muted, no connection to the sound server"
end_program "muted"
