#!/usr/bin/env bash
# The whole headless program doing one search of the demo catalogue without hits, beside
# grep -c -i -F, rg -c -i -F, a plain read with a CR count (read_and_count, the floor) and the
# same count over the file mapped (read_and_count --mapped, the floor of a reader that copies
# nothing, as rg maps a file) on the same file, for each text of a table, at three sizes: the demo's 12,238 lines, the same
# catalogue 20 times (244,760 lines) and 100 times (1,223,800 lines). The commands take
# turns, each started straight by interleaved_runs (no shell forked around a run: that fork
# cost more than the shortest runs); each figure is the median of RUNS runs (default 21), in
# milliseconds; the ratios are program / other.
# grep and rg write their count to a file: GNU grep stops at the first match when its output
# is /dev/null. Both run in the C locale, byte by byte as the program reads; rg gets a text
# with CP437 letters as its bytes in a regular expression, since -F takes only UTF-8.
#   bash bench/search_vs_grep.sh BUILD_FOLDER [RUNS]
set -eu
export LC_ALL=C
build=${1:-build}
runs=${2:-21}
for needed in quorvista make_demo_collection read_and_count interleaved_runs; do
  [ -x "$build/$needed" ] || { echo "no $build/$needed: a build with the benchmarks has it"; exit 1; }
done
command -v rg > /dev/null || { echo "no rg: bash tools/install-dependencies.sh --tests"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/make_demo_collection" "$work/x1" > /dev/null
for times in 20 100; do
  mkdir -p "$work/x$times"
  for _ in $(seq "$times"); do cat "$work/x1/VORLANDA.DAT"; done > "$work/x$times/VORLANDA.DAT"
done
# A player that is there, as a user's set-up has one: a missing one costs every run a look
# through the folder and a line on standard error.
for size in x1 x20 x100; do
  printf 'P.EXE\r\n\r\n' > "$work/$size/VORLANDA.CFG"
  printf '#!/bin/sh\n' > "$work/$size/P.EXE"
  chmod +x "$work/$size/P.EXE"
done

# The texts as the program's key scripts write them (\xHH a CP437 code); none is in the
# catalogue but "mod", which stops the search at its 500th hit.
texts=(zzqqxx ' qzx' '  zq' eqzx aqzx '\x82\x8a\x90' 'e e e' 'oe  ' dome qj mod)

# The text's bytes as a regular expression for rg.
byte_pattern() {
  printf '(?-u)'
  printf '%s' "$1" | od -An -v -tx1 | tr -s ' \n' ' ' | sed 's/^ //; s/ $//; s/^/\\x/; s/ /\\x/g'
}

# One row: the five medians for one text at one size, and the program's ratios.
compare() {
  local size=$1 script=$2 bytes file=$work/$1/VORLANDA.DAT
  bytes=$(printf '%b' "$script")
  local rg_arguments=()
  if grep -q '[^ -~]' <<< "$bytes"; then
    rg_arguments=("$(byte_pattern "$bytes")")
  else
    rg_arguments=(-F "$bytes")
  fi
  local p g r f m lines
  {
    read -r p
    read -r g
    read -r r
    read -r f
    read -r m
  } < <("$build/interleaved_runs" "$runs" "$work/output" \
    "$build/quorvista" --ui headless --keys "\\r$script\\r" "$work/$size" -- \
    grep -c -i -F "$bytes" "$file" -- rg -c -i "${rg_arguments[@]}" "$file" -- "$build/read_and_count" "$file" \
    -- "$build/read_and_count" --mapped "$file")
  lines=$(wc -l < "$file")
  awk -v p="$p" -v g="$g" -v r="$r" -v f="$f" -v m="$m" -v t="$script" -v l="$lines" 'BEGIN {
    printf "%9d lines  %-16s program %8.2f ms  grep %8.2f (%.2fx)  rg %8.2f (%.2fx)  read+count %8.2f (%.2fx)  mapped %8.2f (%.2fx)\n",
      l, "\"" t "\"", p / 1000, g / 1000, p / g, r / 1000, p / r, f / 1000, p / f, m / 1000, p / m }'
}

for size in x1 x20 x100; do
  for text in "${texts[@]}"; do
    [ "$text" = mod ] && [ "$size" != x1 ] && continue  # the first 500 lines, at any size
    compare "$size" "$text"
  done
done
