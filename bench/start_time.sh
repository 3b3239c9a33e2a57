#!/usr/bin/env bash
# The terminal program's start and one search, for builds side by side (to compare links or
# compilers): each build's quorvista runs headless, in turns started by interleaved_runs, at
# the title screen and Esc (the start and end alone) and through a search of the demo
# catalogue without hits; each figure is the median of RUNS runs, in microseconds.
#   bash bench/start_time.sh RUNS BUILD_FOLDER [BUILD_FOLDER...]
set -eu
runs=$1
shift
first=$1
for needed in make_demo_collection interleaved_runs; do
  [ -x "$first/$needed" ] || { echo "no $first/$needed: a build with the benchmarks has it"; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$first/make_demo_collection" "$work/demo" > /dev/null
printf 'P.EXE\r\n\r\n' > "$work/demo/VORLANDA.CFG"
printf '#!/bin/sh\n' > "$work/demo/P.EXE"
chmod +x "$work/demo/P.EXE"

for keys in '\e' '\rzzqqxx\r'; do
  commands=()
  for build in "$@"; do
    [ ${#commands[@]} -gt 0 ] && commands+=(--)
    commands+=("$build/quorvista" --ui headless --keys "$keys" "$work/demo")
  done
  mapfile -t medians < <("$first/interleaved_runs" "$runs" "$work/output" "${commands[@]}")
  for i in "${!medians[@]}"; do
    build=$(("$i" + 1))
    printf '%-14s %-40s %s us\n' "$keys" "${!build}" "${medians[$i]}"
  done
done
