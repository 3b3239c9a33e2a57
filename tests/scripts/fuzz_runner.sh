#!/usr/bin/env bash
# fuzz/run.sh against stand-in targets: it passes only when every target is there and ends
# with its summary line; a missing target, a crash, or an end without the summary fails it.
#   fuzz_runner.sh RUN_SH
set -u
run=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# The targets the runner runs, as its loop names them.
names=$(sed -n 's/^for target in \([^;]*\);.*/\1/p' "$run")
[ -n "$names" ] || { echo "FAIL: no target list in $run"; exit 1; }
last_name=${names##* }

# A build folder whose targets run the given shell body; the last one may differ.
targets() {
  local folder=$1 body=$2 last=${3:-$2}
  rm -rf "$folder"
  mkdir -p "$folder"
  for target in $names; do printf '#!/bin/sh\n%s\n' "$body" > "$folder/${target}_fuzz"; done
  printf '#!/bin/sh\n%s\n' "$last" > "$folder/${last_name}_fuzz"
  chmod +x "$folder"/*_fuzz
}

finished='echo "Done 1234 runs in 1 second(s)"'
case_of() {
  local name=$1 want=$2 folder=$3
  bash "$run" "$folder" 1 > "$work/out" 2>&1
  local code=$?
  if [ "$want" = pass ] && [ "$code" -ne 0 ]; then fail "$name: failed ($(tail -1 "$work/out"))"; fi
  if [ "$want" = fail ] && [ "$code" -eq 0 ]; then fail "$name: passed ($(tail -1 "$work/out"))"; fi
}

mkdir -p "$work/none"
case_of "no target built" fail "$work/none"
targets "$work/good" "$finished"
case_of "every target finished" pass "$work/good"
targets "$work/silent" "$finished" 'exit 0'
case_of "a target that ends without its summary" fail "$work/silent"
targets "$work/killed" "$finished" 'kill -KILL $$'
case_of "a target killed" fail "$work/killed"
targets "$work/crash" "$finished" 'echo "==1==ERROR: AddressSanitizer"; exit 1'
case_of "a crash" fail "$work/crash"
targets "$work/missing" "$finished"
rm "$work/missing/${names%% *}_fuzz"
case_of "one target missing" fail "$work/missing"

if [ "$failures" -ne 0 ]; then exit 1; fi
echo "fuzz runner: fails on a missing target, a crash and an end without summary"
