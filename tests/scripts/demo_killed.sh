#!/usr/bin/env bash
# The demo ended by SIGKILL (or a full disk) at points all through its writing: the next run
# finishes it, and every file is then what a whole run makes (the collection itself being what
# the generator makes), nothing more and nothing less. strace puts the fault at the n-th call of
# a system call; other kills come at moments while the modules are written.
#   demo_killed.sh QUORVISTA MAKE_DEMO_COLLECTION
set -u
program=$1
generator=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
command -v strace > /dev/null || { echo "strace is not installed"; exit 1; }
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

demo() { "$program" --demo "$1" --ui headless --keys '\e' > /dev/null 2>&1; }

# Every name below the folder with its mode, then the bytes of every file.
listing() { (cd "$1" && find . -printf '%p %m\n' | sort); }
same_as_whole() {
  local name=$1 folder=$2
  diff <(listing "$work/whole") <(listing "$folder") > "$work/differences" ||
    { fail "$name: $(head -5 "$work/differences" | tr '\n' ' ')"; return; }
  diff -r "$work/whole" "$folder" > "$work/differences" ||
    fail "$name: $(head -3 "$work/differences" | tr '\n' ' ')"
}

"$program" --demo "$work/whole" --ui headless --keys '\e' > /dev/null 2> "$work/said" ||
  { echo "FAIL: the demo cannot be made"; exit 1; }
# Its progress line is rewritten in place: only for a terminal, and this is none.
grep -q $'\r' "$work/said" && fail "progress written to a file: $(tr '\r' '|' < "$work/said" | head -c 200)"
"$generator" "$work/generated" || { echo "FAIL: the generator failed"; exit 1; }
for part in VORLANDA.DAT DISC1 DISC2 DISC3 DISC4; do
  diff -r "$work/generated/$part" "$work/whole/$part" > /dev/null || fail "the demo's $part is not the generator's"
done

# A whole demo but the last steps of its writing: a run on it writes only those, so that
# faults there are quick to reach.
nearly_whole() {
  cp -a "$work/whole" "$1"
  rm -f "$1/PLAYER.SH" "$1/VORLANDA.CFG" "$1/.quorvista-demo/PLAYER.SH" "$1/.quorvista-demo/VORLANDA.CFG" \
    "$1/.quorvista-demo/complete"
}

# name, start (new or nearly whole), strace's inject
fault_case() {
  local name=$1 start=$2 fault=$3 folder=$work/case
  rm -rf "$folder"
  [ "$start" = nearly ] && nearly_whole "$folder"
  # In a shell of its own, whose word of the kill goes nowhere.
  (strace -f -o /dev/null -e inject="$fault" "$program" --demo "$folder" --ui headless --keys '\e' > /dev/null
    exit $?) 2> /dev/null &&
    fail "$name: the fault did not end the run"
  demo "$folder" || fail "$name: the next run failed"
  same_as_whole "$name" "$folder"
}

fault_case "making the mark folder" new "mkdirat:signal=KILL:when=1"
fault_case "writing the mark" new "write:signal=KILL:when=1"
fault_case "putting the mark in place" new "renameat2:signal=KILL:when=1"
fault_case "putting the mark folder in place" new "renameat2:signal=KILL:when=2"
fault_case "writing the catalogue" new "write:signal=KILL:when=2"
fault_case "putting the catalogue in place" new "renameat2:signal=KILL:when=3"
fault_case "writing a module" new "write:signal=KILL:when=40"
fault_case "putting a module in place" new "renameat2:signal=KILL:when=60"
fault_case "setting a module's mode" new "fchmod:signal=KILL:when=100"
fault_case "a full disk while writing a module" new "write:error=ENOSPC:when=300"
fault_case "writing the player script" nearly "write:signal=KILL:when=1"
fault_case "putting the configuration in place" nearly "renameat:signal=KILL:when=3"
fault_case "putting the mark of a whole demo in place" nearly "renameat:signal=KILL:when=5"

# Killed outright at a moment: once the folder named has been made.
moment_case() {
  local name=$1 there=$2 folder=$work/case
  rm -rf "$folder"
  "$program" --demo "$folder" --ui headless --keys '\e' > /dev/null 2>&1 &
  local run=$!
  for _ in $(seq 20000); do [ -e "$folder/$there" ] && break; done
  kill -KILL "$run" 2> /dev/null
  wait "$run" 2> /dev/null
  demo "$folder" || fail "$name: the next run failed"
  same_as_whole "$name" "$folder"
}

moment_case "killed on disc 2" DISC2/MODULES/AUTHORS.G-Q
moment_case "killed on disc 4" DISC4/MODULES/MISC/CHIPTUNE.A-F

[ "$failures" -eq 0 ] || exit 1
echo "demo: finished whole after kills at 15 points and a full disk"
