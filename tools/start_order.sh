#!/usr/bin/env bash
# Writes linux_program/start_order.txt, the functions that the terminal program runs in a
# headless search of the demo catalogue without hits (its start, the title, the search
# screen, the scan, the end), one symbol a line: its link lays them out side by side. Run
# it again when those change much; a name that is gone is passed over by the link.
#   bash tools/start_order.sh BUILD_FOLDER   (needs valgrind and perf)
set -eu
build=${1:-build}
for needed in valgrind perf; do
  command -v "$needed" > /dev/null || { echo "no $needed: apt-get install valgrind linux-perf"; exit 1; }
done
order=$(dirname "$0")/../linux_program/start_order.txt
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/make_demo_collection" "$work/demo" > /dev/null
printf 'P.EXE\r\n\r\n' > "$work/demo/VORLANDA.CFG"
printf '#!/bin/sh\n' > "$work/demo/P.EXE"
chmod +x "$work/demo/P.EXE"
search=("$build/quorvista" --ui headless --keys '\r  zq\r' "$work/demo")

# Every function run, as callgrind sees them. It names a function once, as "fn=(id) name" or
# "cfn=(id) name", and marks the levels of a recursion with 'N; addresses without a symbol
# and its own root are no names. The key script ends the run as Ctrl-Break would (255).
valgrind --tool=callgrind --demangle=no --callgrind-out-file="$work/calls" "${search[@]}" > /dev/null 2>&1 ||
  [ $? -eq 255 ]
sed -n -E "s/^c?fn=\([0-9]+\) (.*)$/\1/p" "$work/calls" | sed -E "s/'[0-9]+$//" > "$work/names"
# Valgrind's processor is not this one: the C library picks its string functions and reads
# the cache sizes by the processor. Those this one runs, from samples of 2,000 runs.
perf record -q -F 50000 -o "$work/samples" -- bash -c \
  'for _ in $(seq 2000); do "$@" > /dev/null 2>&1; done; true' runs "${search[@]}" > /dev/null 2>&1
perf report -i "$work/samples" --comm quorvista --dso quorvista --no-demangle --stdio --sort sym -g none 2>/dev/null |
  sed -n -E 's/^ +[0-9.]+% +\[\.\] +([^ ]+) *$/\1/p' >> "$work/names"
grep -v -E '^(0x[0-9a-f]+|\(below main\))$' "$work/names" | LC_ALL=C sort -u > "$order"
wc -l < "$order"
