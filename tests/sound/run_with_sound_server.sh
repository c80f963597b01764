#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a sound test program against a private PulseAudio with a null sink
# ("server"), or with no sound server reachable at all ("none").
#   run_with_sound_server.sh server|none PROGRAM [ARGS...]
# The server runs in a runtime folder of its own and is stopped by its
# process id at the end. A bare null sink can hold a new stream's clock
# still for a second; a low-latency stream of silence keeps it running.
set -euo pipefail
mode=$1
shift

runtime=$(mktemp -d "${TMPDIR:-/tmp}/vantrel-sound.XXXXXX")
server_pid=""
keepalive_pid=""
cleanup() {
  # The tests may have stopped the server already; what the processes died
  # of must not become the test's status.
  if [ -n "$keepalive_pid" ]; then kill "$keepalive_pid" 2>/dev/null || true; wait "$keepalive_pid" 2>/dev/null || true; fi
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; wait "$server_pid" 2>/dev/null || true; fi
  rm -rf "$runtime"
}
trap cleanup EXIT

export XDG_RUNTIME_DIR=$runtime
export HOME=$runtime
export PULSE_SERVER=unix:$runtime/pulse/native
# Never start a server of its own.
mkdir -p "$runtime/pulse"
chmod 700 "$runtime" "$runtime/pulse"
printf 'autospawn = no\n' >"$runtime/client.conf"
export PULSE_CLIENTCONFIG=$runtime/client.conf

case $mode in
server)
  pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit --use-pid-file=no \
    -L module-null-sink \
    -L "module-native-protocol-unix auth-anonymous=1 socket=$runtime/pulse/native" \
    >"$runtime/pulseaudio.log" 2>&1 &
  server_pid=$!
  for _ in $(seq 100); do
    [ -S "$runtime/pulse/native" ] && break
    sleep 0.05
  done
  if [ ! -S "$runtime/pulse/native" ]; then
    echo "run_with_sound_server: PulseAudio did not start" >&2
    cat "$runtime/pulseaudio.log" >&2
    exit 1
  fi
  pacat --latency-msec=20 </dev/zero &
  keepalive_pid=$!
  # Give the sink time to settle into running before the first test stream.
  for _ in $(seq 100); do
    pactl list short sinks 2>/dev/null | grep -q RUNNING && break
    sleep 0.05
  done
  sleep 0.5
  # A new stream on a fresh sink can still wait a second for its first
  # samples to play; let a short one take that wait.
  head -c 4800 /dev/zero | timeout 5 pacat --latency-msec=70 --rate=8000 --channels=1 --format=s16le || true
  export VANTREL_SOUND_SERVER=1 VANTREL_SOUND_SERVER_PID=$server_pid
  ;;
none)
  export VANTREL_SOUND_SERVER=0
  ;;
*)
  echo "usage: $0 server|none PROGRAM [ARGS...]" >&2
  exit 2
  ;;
esac

status=0
"$@" || status=$?
cleanup
trap - EXIT
exit $status
