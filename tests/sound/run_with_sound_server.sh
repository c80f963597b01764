#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a sound test program against a private PulseAudio with a null sink
# ("server"), or with no sound server reachable at all ("none").
#   run_with_sound_server.sh server|none PROGRAM [ARGS...]
# The server runs in a runtime folder of its own and is stopped by its
# process id at the end; the program may kill it and start it again with
# $VANTREL_SOUND_SERVER_START. A bare null sink can hold a new stream's clock
# still for a second; a low-latency stream of silence keeps it running.
set -euo pipefail
mode=$1
shift

runtime=$(mktemp -d "${TMPDIR:-/tmp}/vantrel-sound.XXXXXX")
cleanup() {
  # The tests may have stopped the server already; what the processes died
  # of must not become the test's status. The keep-alive streams first.
  if [ -f "$runtime/pids" ]; then
    tac "$runtime/pids" | while read -r pid; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
  fi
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
  # Starts the server and its keep-alive stream and notes their process ids;
  # a killed server leaves its socket behind.
  cat >"$runtime/start-server" <<EOF
#!/usr/bin/env bash
set -euo pipefail
cd "$runtime"
rm -f pulse/native
pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit --use-pid-file=no \\
  -L module-null-sink -L "module-native-protocol-unix auth-anonymous=1 socket=$runtime/pulse/native" \\
  >>pulseaudio.log 2>&1 </dev/null &
echo \$! >>pids
echo \$! >server.pid
for _ in \$(seq 100); do
  [ -S pulse/native ] && break
  sleep 0.05
done
if [ ! -S pulse/native ]; then
  echo "run_with_sound_server: PulseAudio did not start" >&2
  cat pulseaudio.log >&2
  exit 1
fi
pacat --latency-msec=20 </dev/zero >/dev/null 2>&1 &
echo \$! >>pids
# Give the sink time to settle into running before the first test stream.
for _ in \$(seq 100); do
  pactl list short sinks 2>/dev/null | grep -q RUNNING && break
  sleep 0.05
done
sleep 0.5
# A new stream on a fresh sink can still wait a second for its first
# samples to play; let a short one take that wait.
head -c 4800 /dev/zero | timeout 5 pacat --latency-msec=70 --rate=8000 --channels=1 --format=s16le || true
EOF
  chmod +x "$runtime/start-server"
  "$runtime/start-server"
  export VANTREL_SOUND_SERVER=1 VANTREL_SOUND_SERVER_PID=$(cat "$runtime/server.pid")
  export VANTREL_SOUND_SERVER_START=$runtime/start-server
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
