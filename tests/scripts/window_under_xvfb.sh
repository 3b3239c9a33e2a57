#!/usr/bin/env bash
# The window front-end: with no display at all it refuses at once with exit code 2 (no window
# that nobody sees); under Xvfb the window opens, and an Esc typed into it with xdotool quits
# with code 0.
#   window_under_xvfb.sh QUORVISTA SAMPLE_FOLDER
set -u
program=$1
folder=$2
work=$(mktemp -d)
. "$(dirname "$0")/x_display.sh"
trap 'stop_window_and_xvfb; rm -rf "$work"' EXIT
# SDL's video and D-Bus libraries keep memory to the end; under LeakSanitizer that is theirs.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"

# The timeout only ends a run that would otherwise wait for good.
env -u DISPLAY -u WAYLAND_DISPLAY timeout 30 "$program" --ui window "$folder" > "$work/out" 2> "$work/err"
code=$?
[ "$code" = 2 ] || { echo "FAIL: with no display, exit $code, want 2"; cat "$work/err"; exit 1; }
grep -q "cannot open a window" "$work/err" || { echo "FAIL: with no display, no word of it"; cat "$work/err"; exit 1; }

start_xvfb
( "$program" --ui window "$folder" > "$work/out" 2>&1
  echo "$?" > "$work/exit" ) &
runner=$!
wait_for_window --name Quorvista || { echo "FAIL: no window"; cat "$work/out"; exit 1; }
sleep 0.5
xdotool key --window "$window" Escape 2>/dev/null
for _ in $(seq 50); do [ -s "$work/exit" ] && break; sleep 0.1; done
code=$(cat "$work/exit" 2>/dev/null)
[ "$code" = 0 ] || { echo "FAIL: exit ${code:-none}, want 0"; cat "$work/out"; exit 1; }
echo "window: refused with no display; opened, took a key, ended with code 0"
