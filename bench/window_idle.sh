#!/usr/bin/env bash
# The processor time the window front-end takes while it waits at the main menu, under Xvfb:
# the share of one core over SECONDS seconds (default 10), after a second to settle.
#   bash bench/window_idle.sh BUILD_FOLDER [SECONDS]
set -eu
build=${1:-build}
seconds=${2:-10}
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/tests/scripts/x_display.sh"
start_xvfb || exit 1
"$build/quorvista-window" --ui window "$top/sample" > /dev/null 2>&1 &
program=$!
trap 'kill "$program" "$xvfb_pid" 2>/dev/null' EXIT
wait_for_window --name Quorvista || { echo "no window" >&2; exit 1; }
sleep 1

# User and system time of the program so far, in clock ticks.
ticks() { awk '{print $14 + $15}' "/proc/$program/stat"; }
before=$(ticks)
sleep "$seconds"
after=$(ticks)
hz=$(getconf CLK_TCK)
awk -v t=$((after - before)) -v hz="$hz" -v s="$seconds" \
  'BEGIN { printf "window idle at the main menu: %.2f %% of a core over %d s\n", 100 * t / hz / s, s }'
