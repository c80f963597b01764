#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a vantrel-stage script that changes the density in its middle
# ("scale TO") twice: started at FROM, and started at TO, where that line
# changes nothing. Both runs must give the same transcript and the same
# shots, byte for byte: a window redrawn at the new density shows what one
# drawn there from the start shows.
# Usage: compare_scales.sh VANTREL_STAGE SCRIPT WORK_FOLDER FROM TO
set -eu
stage=$1 script=$2 work=$3 from=$4 to=$5

rm -rf "$work"
for scale in "$from" "$to"; do
    mkdir -p "$work/$scale"
    if ! (cd "$work/$scale" && QT_QPA_PLATFORM=offscreen "$stage" --scale "$scale" "$script" \
        >transcript.txt 2>stderr.txt); then
        echo "vantrel-stage --scale $scale failed:"; cat "$work/$scale/stderr.txt"
        exit 1
    fi
done
status=0
if ! cmp -s "$work/$from/transcript.txt" "$work/$to/transcript.txt"; then
    echo "the transcripts differ:"; diff "$work/$from/transcript.txt" "$work/$to/transcript.txt" || true
    status=1
fi
shots=$(grep -c '^\[[0-9]*\] shot ' "$work/$to/transcript.txt" || true)
if [ "$shots" -eq 0 ]; then
    echo "the script takes no shot"; status=1
fi
for shot in "$work/$to"/*.png; do
    name=$(basename "$shot")
    if ! cmp -s "$shot" "$work/$from/$name"; then
        echo "$name: started at $from and switched to $to differs from started at $to"
        status=1
    fi
done
exit $status
