#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a vantrel-stage script in a fresh working folder (with the grid files
# that sit beside the script) and checks that its transcript holds the
# expected lines in order. With stage options (such as "--scale 2") after
# the folder, the script runs with them, and a SCRIPT_NAME.sha256 beside the
# script holds the shots it takes, byte for byte.
# Usage: run_stage.sh VANTREL_STAGE SCRIPT EXPECTED WORK_FOLDER [OPTION...]
set -eu
stage=$1 script=$2 expected=$3 work=$4
shift 4

rm -rf "$work"
mkdir -p "$work"
for grid in "$(dirname "$script")"/*.grid; do
    [ -e "$grid" ] && cp "$grid" "$work"/
done
cd "$work"
if ! QT_QPA_PLATFORM=offscreen "$stage" "$@" "$script" >transcript.txt 2>stderr.txt; then
    echo "vantrel-stage failed:"; cat stderr.txt
    exit 1
fi

awk 'BEGIN { i = 0; n = 0 }
    NR == FNR { if ($0 !~ /^#/ && $0 != "") want[n++] = $0; next }
    {
        text = $0
        if (substr($0, 1, 1) == "[" && (at = index($0, "] ")) > 0) text = substr($0, at + 2)
        if (i < n && (substr(want[i], 1, 1) == "[" ? $0 == want[i] : text == want[i])) { i++; last = FNR }
    }
    END {
        if (i < n) {
            printf "expected line %d not found after transcript line %d:\n  %s\n", i + 1, last, want[i]
            exit 1
        }
    }
' "$expected" transcript.txt || { echo "transcript: $work/transcript.txt"; exit 1; }

shots=${script%.stage}.sha256
if [ $# -gt 0 ] && [ -e "$shots" ]; then
    sha256sum --quiet -c "$shots" || { echo "shots differ from $shots (in $work)"; exit 1; }
fi
