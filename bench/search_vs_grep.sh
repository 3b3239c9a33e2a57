#!/usr/bin/env bash
# The whole headless program doing one search without hits, beside grep -c -i -F, rg -c -i,
# wc -l and a read with a CR count (read_and_count, the floor), over the same file:
# the demo catalogue 20 times (244,760 lines), and catalogues of its layout whose letters and
# digits are drawn from q and z, and from qjxz19 (bench/few_letters.py), and the demo's whose
# lines after its first 4 KB mislead a search for "qxjwvzkb" (bench/misleading_sample.py),
# each 20 times. The texts are those given, or a table of ordinary ones; each catalogue adds
# the three that bench/worst_texts.py finds hardest for the search on it. The commands take turns, each started straight by
# interleaved_runs; each figure is the median of RUNS runs (default 11), in milliseconds; the
# ratios are program / other. grep and rg write their count to a file (GNU grep stops at the
# first match when its output is /dev/null); both run in the C locale, byte by byte as the
# program reads, rg given a text with bytes outside ASCII as a regular expression of them.
# Each row gives the figures "less the start" as well: the program less the same program
# quitting at its title screen, grep, wc -l and the floor less themselves over an empty file.
# Texts are written as the program's key scripts take them (\xHH a CP437 code, \\ a backslash).
#   bash bench/search_vs_grep.sh BUILD_FOLDER [RUNS [TEXT...]]
set -eu
export LC_ALL=C
build=${1:-build}
runs=${2:-11}
shift $(($# < 2 ? $# : 2))
here=$(cd "$(dirname "$0")" && pwd)
for needed in quorvista make_demo_collection read_and_count interleaved_runs; do
  [ -x "$build/$needed" ] || { echo "no $build/$needed: a build with the benchmarks has it"; exit 1; }
done
command -v rg > /dev/null || { echo "no rg: bash tools/install-dependencies.sh --tests"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/make_demo_collection" "$work/demo1" > /dev/null
python3 "$here/few_letters.py" "$work/demo1/VORLANDA.DAT" qz 1 > "$work/qz.dat"
python3 "$here/few_letters.py" "$work/demo1/VORLANDA.DAT" qjxz19 2 > "$work/qjxz19.dat"
python3 "$here/misleading_sample.py" "$work/demo1/VORLANDA.DAT" qxjwvzkb > "$work/misled.dat"
catalogues=(demo qz qjxz19 misled)
: > "$work/empty"
for name in "${catalogues[@]}"; do
  one=$work/$name.dat
  [ "$name" = demo ] && one=$work/demo1/VORLANDA.DAT
  mkdir -p "$work/$name"
  for _ in $(seq 20); do cat "$one"; done > "$work/$name/VORLANDA.DAT"
  # A player that is there, as a user's set-up has one: a missing one costs every run a look
  # through the folder and a line on standard error.
  printf 'P.EXE\r\n\r\n' > "$work/$name/VORLANDA.CFG"
  printf '#!/bin/sh\n' > "$work/$name/P.EXE"
  chmod +x "$work/$name/P.EXE"
done

ordinary=(zzqqxx ' qzx' '  zq' eqzx aqzx '\x82\x8a\x90' 'e e e' 'oe  ' dome qj 'e  e' '   u' 'a ' 'mod e' .mode moe
  'mod    e' qzqzqzqx qjqjqjqx 'q-z*.1' qxjwvzkb)
[ $# -gt 0 ] && ordinary=("$@")

# The text's bytes as a regular expression for rg.
byte_pattern() {
  printf '(?-u)'
  printf '%s' "$1" | od -An -v -tx1 | tr -s ' \n' ' ' | sed 's/^ //; s/ $//; s/^/\\x/; s/ /\\x/g'
}

# One row: the medians for one text on one catalogue, and the program's ratios.
compare() {
  local name=$1 script=$2 bytes file=$work/$1/VORLANDA.DAT
  bytes=$(printf '%b' "${script//\\\{/\{}")
  local rg_arguments=(-F -e "$bytes")
  grep -q '[^ -~]' <<< "$bytes" && rg_arguments=("$(byte_pattern "$bytes")")
  if grep -q -i -F -e "$bytes" "$file" > /dev/null; then
    printf '%-8s %-12s has hits, left out\n' "$name" "\"$script\""
    return
  fi
  local p g r w f p0 g0 w0 f0
  {
    read -r p
    read -r g
    read -r r
    read -r w
    read -r f
    read -r p0
    read -r g0
    read -r w0
    read -r f0
  } < <("$build/interleaved_runs" "$runs" "$work/output" \
    "$build/quorvista" --ui headless --keys "\\r$script\\r" "$work/$name" -- \
    grep -c -i -F -e "$bytes" "$file" -- rg -c -i "${rg_arguments[@]}" "$file" -- wc -l "$file" \
    -- "$build/read_and_count" "$file" \
    -- "$build/quorvista" --ui headless --keys '\e' "$work/$name" \
    -- grep -c -i -F -e "$bytes" "$work/empty" -- wc -l "$work/empty" -- "$build/read_and_count" "$work/empty")
  awk -v p="$p" -v g="$g" -v r="$r" -v w="$w" -v f="$f" -v p0="$p0" -v g0="$g0" -v w0="$w0" -v f0="$f0" \
    -v t="$script" -v n="$name" 'BEGIN {
    printf "%-8s %-12s program %6.2f ms  grep %6.2f (%.2fx)  rg %6.2f (%.2fx)  wc -l %6.2f (%.2fx)  read+count %6.2f (%.2fx)",
      n, "\"" t "\"", p / 1000, g / 1000, p / g, r / 1000, p / r, w / 1000, p / w, f / 1000, p / f
    printf "  | less the start: program %5.2f  grep %5.2f (%.2fx)  wc -l %5.2f (%.2fx)  read+count %5.2f (%.2fx)\n",
      (p - p0) / 1000, (g - g0) / 1000, (p - p0) / (g - g0), (w - w0) / 1000, (p - p0) / (w - w0),
      (f - f0) / 1000, (p - p0) / (f - f0) }'
}

echo "$(wc -l < "$work/demo/VORLANDA.DAT") lines a catalogue; medians of $runs runs"
for name in "${catalogues[@]}"; do
  mapfile -t worst < <(python3 "$here/worst_texts.py" "$work/$name/VORLANDA.DAT" 3)
  for text in "${ordinary[@]}" "${worst[@]}"; do compare "$name" "$text"; done
  echo "  (the hardest texts found for the search on $name: ${worst[*]/#/\"} )"
done
