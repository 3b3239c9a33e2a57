#!/usr/bin/env bash
# quorvista --check over the demo's four disc folders beside find DISC1 DISC2 DISC3 DISC4
# -type f, which only lists the same files: the check looks for each module of the catalogue
# as the system would find it (a folder's modules at one time), so the ratio is what that
# costs beyond the listing. Runs alternate
# between the two; each figure is the median of RUNS runs (default 21), in milliseconds,
# timed by the shell's clock (no process started around a run). With strace installed, the
# check's file system calls are counted too.
#   bash bench/check_vs_find.sh BUILD_FOLDER [RUNS]
set -eu
build=$(cd "${1:-build}" && pwd)  # the runs below start from the demo's folder
runs=${2:-21}
. "$(dirname "$0")/check_timing.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/make_demo_collection" "$work" > /dev/null
quiet_player "$work"
cd "$work"
check=("$build/quorvista" --no-config --check --cdrom D=DISC1,DISC2,DISC3,DISC4 .)
"${check[@]}" | grep -q '^All is well\.$' || { echo "the check does not find the demo whole" >&2; exit 1; }

checks=() finds=()
for _ in $(seq "$runs"); do
  checks+=("$(elapsed "${check[@]}")")
  finds+=("$(elapsed find DISC1 DISC2 DISC3 DISC4 -type f)")
done
c=$(printf '%s\n' "${checks[@]}" | median)
f=$(printf '%s\n' "${finds[@]}" | median)
modules=$(find DISC1 DISC2 DISC3 DISC4 -type f | wc -l)
awk -v c="$c" -v f="$f" -v m="$modules" \
  'BEGIN { printf "%d modules: --check %.1f ms, find %.1f ms, ratio %.2f (goal: at most 2)\n", m, c / 1000, f / 1000, c / f }'
if command -v strace > /dev/null; then
  strace -f -c -o "$work/calls" "${check[@]}" > /dev/null
  awk '$NF ~ /^(readlink|lstat|newfstatat|statx|stat|openat|getdents64)$/ { printf "  %s: %d calls\n", $NF, $4 }' \
    "$work/calls"
fi
