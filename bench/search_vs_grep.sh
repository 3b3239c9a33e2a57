#!/usr/bin/env bash
# The whole headless program doing one search of the demo catalogue, beside grep -c -i -F
# on the same file, at two sizes: the demo's 12,238 lines and the same catalogue 20 times
# (244,760 lines). Runs alternate between the two commands; each figure is the median of
# RUNS runs (default 21), in milliseconds, and the ratio is program / grep.
#   bash bench/search_vs_grep.sh BUILD_FOLDER [RUNS]
set -eu
build=${1:-build}
runs=${2:-21}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/make_demo_collection" "$work/small" > /dev/null
mkdir -p "$work/large"
for _ in $(seq 20); do cat "$work/small/VORLANDA.DAT"; done > "$work/large/VORLANDA.DAT"
for size in small large; do printf 'P.EXE\r\n\r\n' > "$work/$size/VORLANDA.CFG"; done

# Microseconds one run of the command takes, its output thrown away.
elapsed() {
  local start end
  start=$(date +%s%N)
  "$@" > /dev/null 2>&1 || true
  end=$(date +%s%N)
  echo $(( (end - start) / 1000 ))
}

median() { sort -n | sed -n "$(( (runs + 1) / 2 ))p"; }

# One line: the program's and grep's medians for one text at one size, and their ratio.
compare() {
  local size=$1 text=$2 program=() grep=()
  for _ in $(seq "$runs"); do
    program+=("$(elapsed "$build/quorvista" --ui headless --keys "\\r$text\\r" "$work/$size")")
    grep+=("$(elapsed grep -c -i -F "$text" "$work/$size/VORLANDA.DAT")")
  done
  local p g
  p=$(printf '%s\n' "${program[@]}" | median)
  g=$(printf '%s\n' "${grep[@]}" | median)
  local lines
  lines=$(wc -l < "$work/$size/VORLANDA.DAT")
  awk -v p="$p" -v g="$g" -v t="$text" -v l="$lines" \
    'BEGIN { printf "%7d lines, \"%s\": program %.2f ms, grep -c -i -F %.2f ms, ratio %.2f\n", l, t, p / 1000, g / 1000, p / g }'
}

compare small zzqqxx
compare large zzqqxx
compare small mod
