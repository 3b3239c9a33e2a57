#!/usr/bin/env bash
# The tests' X display serves every client, however quickly they come and go: four clients
# at once, each connecting 150 times in a row. A server that resets when its last client
# leaves drops some of them (about one in twenty), which once failed a DOSBox run.
set -u
. "$(dirname "$0")/x_display.sh"
trap 'stop_window_and_xvfb' EXIT
start_xvfb || exit 1
dropped=$(for _ in 1 2 3 4; do
  ( n=0
    for _ in $(seq 150); do xdotool getdisplaygeometry > /dev/null 2>&1 || n=$((n + 1)); done
    echo "$n" ) &
done | awk '{ s += $1 } END { print s + 0 }')
[ "$dropped" = 0 ] || { echo "FAIL: $dropped of 600 connections to the display refused"; exit 1; }
echo "PASS: 600 connections served"
