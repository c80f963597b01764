#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# vantrel-solve --lines --fast --count --tsv over collections of a million
# lines, by CPU second of the whole process, with -j 1 and -j N; the engine's
# own seconds (the sum of the TSV's fifth field) beside it; the output the
# same whatever -j but for the seconds. Then qqwing's own puzzles, solved by
# qqwing --solve and by vantrel-solve --fast in the same run.
#   fast_collection_bench.sh VANTREL_SOLVE PUZZLE_MAKER [FOLDER]
# The collections are made once and kept in FOLDER (default: a temporary
# one): puzzle_maker's minimal puzzles (about 20 s for 50,000), the 1,000 of
# 50,000 with the fewest givens, the 1,000 of 50,000 that took most guesses,
# each repeated to FAST_BENCH_LINES lines (1,000,000 by default); and 10,000
# puzzles of qqwing --generate (several minutes of CPU).
set -euo pipefail
solve=$1
maker=$2
folder=${3:-}
lines=${FAST_BENCH_LINES:-1000000}
qqwing_count=${FAST_BENCH_QQWING:-10000}
jobs=$(nproc)

if ! command -v qqwing >/dev/null; then
  echo "fast_collection_bench: qqwing is missing (tools/install-deps installs it)" >&2
  exit 1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
[ -n "$folder" ] || folder=$work

# repeat FILE: FILE's lines over and over up to $lines lines.
repeat() {
  awk -v n="$lines" '{ line[NR] = $0 } END { for (i = 0; i < n; i++) print line[i % NR + 1] }' "$1"
}

make_collection() {
  local name=$1 kind=$2 count=$3 seed=$4 file=$folder/fast-$1-$lines.txt
  if [ ! -s "$file" ]; then
    echo "fast_collection_bench: making $name ($kind $count, seed $seed) into $file"
    "$maker" "$kind" "$count" "$seed" >"$work/$name"
    repeat "$work/$name" >"$file"
  fi
}
make_collection minimal minimal 50000 11
make_collection fewest fewest 1000 12
make_collection hard hard 1000 13

qqwing_file=$folder/qqwing-$qqwing_count.txt
if [ ! -s "$qqwing_file" ] || [ "$(wc -l <"$qqwing_file")" -ne "$qqwing_count" ]; then
  echo "fast_collection_bench: making $qqwing_count puzzles with qqwing into $qqwing_file"
  # qqwing seeds its generator from the clock in seconds: the makers start
  # a second and more apart, and repeats are dropped.
  : >"$work/all"
  while [ "$(wc -l <"$work/all")" -lt "$qqwing_count" ]; do
    for ((i = 0; i < jobs; i++)); do
      (sleep "$((i * 11 / 10)).$((i * 11 % 10))" && qqwing --generate $((qqwing_count / jobs + 1)) --one-line \
        >"$work/part$i") &
    done
    wait
    cat "$work"/part* >>"$work/all"
    awk '!seen[$0]++' "$work/all" >"$work/unique" && mv "$work/unique" "$work/all"
  done
  head -n "$qqwing_count" "$work/all" >"$qqwing_file"
fi

# run NAME INPUT COMMAND...: wall and CPU seconds of COMMAND on INPUT (its
# output in $work/NAME), and the puzzles per CPU second.
run() {
  local name=$1 input=$2 n before after start end
  shift 2
  n=$(grep -c . "$input")
  before=$(awk '{ print $14 + $15 + $16 + $17 }' /proc/$$/stat)
  start=$(date +%s.%N)
  "$@" <"$input" >"$work/$name"
  end=$(date +%s.%N)
  after=$(awk '{ print $14 + $15 + $16 + $17 }' /proc/$$/stat)
  awk -v n="$n" -v s="$start" -v e="$end" -v t="$((after - before))" -v hz="$(getconf CLK_TCK)" -v name="$name" '
    BEGIN { cpu = t / hz; printf "%-34s %7.2f s  CPU %7.2f s  %9.0f puzzles per CPU second, %6.2f us each\n",
      name, e - s, cpu, n / cpu, cpu / n * 1e6 }'
}

for name in minimal fewest hard; do
  file=$folder/fast-$name-$lines.txt
  echo "fast_collection_bench: $name, $lines lines, $jobs processors"
  run "$name -j 1" "$file" "$solve" --lines --fast --count --tsv -j 1 -
  run "$name -j $jobs" "$file" "$solve" --lines --fast --count --tsv -j "$jobs" -
  awk -F'\t' '{ s += $5; g += $4 } END { printf "  the engine itself: %.2f us a puzzle (the TSV seconds), %.2f guesses\n",
    s / NR * 1e6, g / NR }' "$work/$name -j 1"
  if cmp -s <(cut -f1-4,6- "$work/$name -j 1") <(cut -f1-4,6- "$work/$name -j $jobs"); then
    echo "  -j 1 and -j $jobs print the same but for the seconds"
  else
    echo "fast_collection_bench: -j 1 and -j $jobs differ on $name" >&2
    exit 1
  fi
  rm -f "$work/$name -j $jobs"
done

# vantrel-solve takes too little CPU over qqwing's puzzles for the clock's
# ticks: it solves them repeated to $lines lines as well.
repeat "$qqwing_file" >"$work/qqwing-repeated"
echo "fast_collection_bench: $qqwing_count puzzles of qqwing, one thread each"
run "qqwing --solve" "$qqwing_file" qqwing --solve --one-line
run "vantrel-solve --fast -j 1" "$qqwing_file" "$solve" --lines --fast --tsv -j 1 -
if cmp -s <(cut -f6 "$work/vantrel-solve --fast -j 1") "$work/qqwing --solve"; then
  echo "  the two agree on every solution"
else
  echo "fast_collection_bench: the solutions differ" >&2
  exit 1
fi
run "the same x$((lines / qqwing_count)) --fast -j 1" "$work/qqwing-repeated" "$solve" --lines --fast --tsv -j 1 -
run "the same x$((lines / qqwing_count)) --fast --count -j 1" "$work/qqwing-repeated" "$solve" --lines --fast --count \
  --tsv -j 1 -
