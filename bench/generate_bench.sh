#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Puzzles made per second of CPU, whole processes on one thread: vantrel-solve
# --generate N --level LEVEL -j 1 for each of its levels, next to qqwing
# --generate N --difficulty D for each of qqwing's, in the same run; then how
# the logic engine rates qqwing's puzzles of each difficulty, to set the
# levels of the two side by side.
#   generate_bench.sh VANTREL_SOLVE
# GENERATE_BENCH_PUZZLES sets N (200 by default; qqwing's simple puzzles, at
# a few a second, are a tenth of it).
set -euo pipefail
solve=$1
count=${GENERATE_BENCH_PUZZLES:-200}

if ! command -v qqwing >/dev/null; then
  echo "generate_bench: qqwing is missing (tools/install-deps installs it)" >&2
  exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# rate NAME N COMMAND...: N puzzles of COMMAND (kept in $work/NAME) per
# second of CPU.
rate() {
  local name=$1 n=$2
  shift 2
  local TIMEFORMAT='%U %S'
  local cpu
  cpu=$({ time "$@" >"$work/$name"; } 2>&1)
  awk -v name="$name" -v n="$n" -v cpu="$cpu" 'BEGIN {
    split(cpu, t, " "); s = t[1] + t[2]; if (s <= 0) s = 0.001
    printf "  %-26s %6d puzzles %8.2f s of CPU %10.1f a second\n", name, n, s, n / s }'
}

echo "vantrel-solve --generate $count --level LEVEL -j 1"
for level in easy medium hard unfair extreme; do
  rate "vantrel $level" "$count" "$solve" --generate "$count" --level "$level" --seed 1 -j 1
done
rate "vantrel any" "$count" "$solve" --generate "$count" --seed 1 -j 1
rate "vantrel extreme symmetric" "$count" "$solve" --generate "$count" --level extreme --symmetric --seed 1 -j 1

echo "qqwing --generate N --difficulty D --one-line"
for difficulty in simple easy intermediate expert; do
  n=$count
  [ "$difficulty" = simple ] && n=$((count / 10 > 0 ? count / 10 : 1))
  rate "qqwing $difficulty" "$n" qqwing --generate "$n" --difficulty "$difficulty" --one-line
done

echo "the logic engine's levels of qqwing's puzzles"
for difficulty in simple easy intermediate expert; do
  "$solve" --lines --tsv --rate "$work/qqwing $difficulty" | awk -F '\t' -v d="$difficulty" '
    { n++; level[$7]++ }
    END {
      printf "  qqwing %-13s", d
      split("Easy Medium Hard Unfair Extreme", names, " ")
      for (i = 1; i <= 5; i++) printf " %s %d%%", names[i], 100 * level[names[i]] / n
      printf "\n" }'
done
