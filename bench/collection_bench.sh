#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Puzzles per second over a collection of one-line puzzles that qqwing makes:
# vantrel-solve --lines with one worker per processor next to qqwing --solve
# (one thread) on the same puzzles in the same run, each also per second of
# CPU, the like-for-like figure. The solutions of the two must agree.
#   collection_bench.sh VANTREL_SOLVE [FOLDER]
# The collection (COLLECTION_BENCH_PUZZLES puzzles, 10,000 by default) is
# made once and kept in FOLDER (default: a temporary one): qqwing takes some
# minutes of CPU for 10,000, the solving well under one.
set -euo pipefail
solve=$1
folder=${2:-}
count=${COLLECTION_BENCH_PUZZLES:-10000}
jobs=$(nproc)

if ! command -v qqwing >/dev/null; then
  echo "collection_bench: qqwing is missing (tools/install-deps installs it)" >&2
  exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
[ -n "$folder" ] || folder=$work
collection=$folder/qqwing-$count.txt

# qqwing seeds its generator from the clock in seconds: the makers start a
# second and more apart, and repeats are dropped.
make_collection() {
  local parts=$jobs have=0 i
  : >"$work/all"
  while [ "$have" -lt "$count" ]; do
    for ((i = 0; i < parts; i++)); do
      (sleep "$((i * 11 / 10)).$((i * 11 % 10))" && qqwing --generate $(((count - have) / parts + 1)) --one-line \
        >"$work/part$i") &
    done
    wait
    cat "$work"/part* >>"$work/all"
    awk '!seen[$0]++' "$work/all" >"$work/unique"
    mv "$work/unique" "$work/all"
    have=$(wc -l <"$work/all")
  done
  head -n "$count" "$work/all" >"$collection"
}

if [ ! -s "$collection" ] || [ "$(wc -l <"$collection")" -ne "$count" ]; then
  echo "collection_bench: making $count puzzles with qqwing into $collection"
  make_collection
fi

# run NAME COMMAND...: the wall and CPU seconds of COMMAND (output to
# $work/NAME), and its puzzles per second.
run() {
  local name=$1 start end cpu
  shift
  local before after
  before=$(awk '{ print $14 + $15 + $16 + $17 }' /proc/$$/stat)
  start=$(date +%s.%N)
  "$@" <"$collection" >"$work/$name"
  end=$(date +%s.%N)
  after=$(awk '{ print $14 + $15 + $16 + $17 }' /proc/$$/stat)
  cpu=$(awk -v t="$((after - before))" -v hz="$(getconf CLK_TCK)" 'BEGIN { printf "%.2f", t / hz }')
  awk -v n="$count" -v s="$start" -v e="$end" -v cpu="$cpu" -v name="$name" 'BEGIN {
    printf "%-28s %6.2f s  %9.0f puzzles/s   CPU %6.2f s  %9.0f puzzles per CPU second\n",
      name, e - s, n / (e - s), cpu, n / cpu }'
}

echo "collection_bench: $count puzzles of qqwing (any difficulty), $jobs processors"
run "vantrel-solve --lines -j $jobs" "$solve" --lines --tsv -j "$jobs" -
run "qqwing --solve" qqwing --solve --one-line

cut -f6 "$work/vantrel-solve --lines -j $jobs" >"$work/ours"
if cmp -s "$work/ours" "$work/qqwing --solve"; then
  echo "collection_bench: the two agree on every solution"
else
  echo "collection_bench: the solutions differ" >&2
  exit 1
fi
placements=$(awk -F'\t' '{ n += $4 } END { printf "%.0f", n / NR }' "$work/vantrel-solve --lines -j $jobs")
echo "collection_bench: vantrel-solve's placements per puzzle: $placements on average"
