#!/usr/bin/env bash
# The window front-end: with no display at all it refuses at once with exit code 2 (no window
# that nobody sees); under Xvfb the window opens, and an Esc typed into it with xdotool quits
# with code 0. In random play, an Esc typed into the window 0.2 s after a player has ended
# ends it before the next module, as a person types it.
#   window_under_xvfb.sh QUORVISTA SAMPLE_FOLDER
set -u
program=$1
folder=$2
work=$(mktemp -d)
. "$(dirname "$0")/x_display.sh"
trap 'stop_window_and_xvfb; rm -rf "$work"' EXIT
# SDL's video and D-Bus libraries keep memory to the end; under LeakSanitizer that is theirs.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
# The window's size file and anything else kept for a user go into a home of the test's own.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config
mkdir -p "$HOME"

# The timeout only ends a run that would otherwise wait for good.
env -u DISPLAY -u WAYLAND_DISPLAY timeout 30 "$program" --ui window "$folder" > "$work/out" 2> "$work/err"
code=$?
[ "$code" = 2 ] || { echo "FAIL: with no display, exit $code, want 2"; cat "$work/err"; exit 1; }
grep -q "cannot open a window" "$work/err" || { echo "FAIL: with no display, no word of it"; cat "$work/err"; exit 1; }

start_xvfb || exit 1

( "$program" --ui window "$folder" > "$work/out" 2>&1
  echo "$?" > "$work/exit" ) &
runner=$!
wait_for_picture || { echo "FAIL: no window"; cat "$work/out"; exit 1; }
xdotool key --window "$window" Escape 2>/dev/null
for _ in $(seq 50); do [ -s "$work/exit" ] && break; sleep 0.1; done
code=$(cat "$work/exit" 2>/dev/null)
[ "$code" = 0 ] || { echo "FAIL: exit ${code:-none}, want 0"; cat "$work/out"; exit 1; }
[ -s "$XDG_CONFIG_HOME/quorvista/window-size" ] || { echo "FAIL: the window's size not kept in XDG_CONFIG_HOME"; exit 1; }
# Esc let go, should the window be gone before xdotool let go of it: Xvfb would hold it down
# and the next window, given the focus, would take it as typed (SDL reports keys held down).
xdotool keyup Escape 2>/dev/null

# Random play from the demo's first disc, with a player that plays for a second.
"$program" --no-config --demo "$work/demo" --ui headless --keys "" > /dev/null 2>&1
mkdir "$work/program"
cp "$work/demo/VORLANDA.DAT" "$work/program/"
printf 'PLAYER.SH\r\n\r\n' > "$work/program/VORLANDA.CFG"
printf '#!/bin/sh\necho start >> "%s"\nsleep 1\necho end >> "%s"\n' "$work/played" "$work/played" \
  > "$work/program/PLAYER.SH"
chmod +x "$work/program/PLAYER.SH"
rm -f "$work/exit"
( "$program" --no-config --ui window --cdrom "D=$work/demo/DISC1" "$work/program" > "$work/out" 2>&1
  echo "$?" > "$work/exit" ) &
runner=$!
wait_for_picture || { echo "FAIL: no window for random play"; cat "$work/out"; exit 1; }
xdotool key --window "$window" Down 2>/dev/null
sleep 0.3
xdotool key --window "$window" Return 2>/dev/null
for _ in $(seq 200); do grep -q end "$work/played" 2>/dev/null && break; sleep 0.02; done
sleep 0.2
xdotool key --window "$window" Escape 2>/dev/null
# A second Esc ends the run only at the menu: once it has, every player has started.
xdotool key --window "$window" Escape 2>/dev/null
for _ in $(seq 100); do [ -s "$work/exit" ] && break; sleep 0.1; done
code=$(cat "$work/exit" 2>/dev/null)
[ "$code" = 0 ] || { echo "FAIL: random play: exit ${code:-none}, want 0"; cat "$work/out"; exit 1; }
starts=$(grep -c start "$work/played" 2>/dev/null)
[ "$starts" = 1 ] || { echo "FAIL: an Esc 0.2 s after the player's end: ${starts:-no} players started, want 1"; exit 1; }
echo "window: refused with no display; opened, took a key, ended with code 0; random play ended by an Esc 0.2 s after a player"
