#!/usr/bin/env bash
# The window front-end: with no display at all it refuses at once with exit code 2 (no window
# that nobody sees); under Xvfb the window opens, and an Esc typed into it with xdotool quits
# with code 0. In random play, an Esc typed into the window 0.2 s after a player has ended
# ends it before the next module, as a person types it.
#   window_under_xvfb.sh QUORVISTA SAMPLE_FOLDER
set -u
program=$1
folder=$2
. "$(dirname "$0")/window_session.sh"

# The timeout only ends a run that would otherwise wait for good.
env -u DISPLAY -u WAYLAND_DISPLAY timeout 30 "$program" --ui window "$folder" > "$work/out" 2> "$work/err"
code=$?
[ "$code" = 2 ] || { fail "with no display, exit $code, want 2: $(said)"; exit 1; }
grep -q "cannot open a window" "$work/err" || { fail "with no display, no word of it: $(said)"; exit 1; }

start_xvfb || exit 1

start_window "the first window" "$folder" || exit 1
xdotool key --window "$window" Escape 2>/dev/null
wait_exit 5
[ "$code" = 0 ] || { fail "exit ${code:-none}, want 0: $(said)"; exit 1; }
[ -s "$XDG_CONFIG_HOME/quorvista/window-size" ] || { fail "the window's size not kept in XDG_CONFIG_HOME"; exit 1; }
# Esc let go, should the window be gone before xdotool let go of it: Xvfb would hold it down
# and the next window, given the focus, would take it as typed (SDL reports keys held down).
xdotool keyup Escape 2>/dev/null

# Random play from the demo's first disc, with a player that plays for a second.
"$program" --no-config --demo "$work/demo" --ui headless --keys "" > /dev/null 2>&1
program_folder program "echo start >> '$work/played'
sleep 1
echo end >> '$work/played'"
start_window "random play" --no-config --cdrom "D=$work/demo/DISC1" "$work/program" || exit 1
xdotool key --window "$window" Down 2>/dev/null
# Keys a person's gap apart.
sleep 0.3
xdotool key --window "$window" Return 2>/dev/null
for _ in $(seq 200); do grep -q end "$work/played" 2>/dev/null && break; sleep 0.02; done
# The gap under test, from the player's end to the Esc.
sleep 0.2
xdotool key --window "$window" Escape 2>/dev/null
# A second Esc ends the run only at the menu: once it has, every player has started.
xdotool key --window "$window" Escape 2>/dev/null
wait_exit 10
[ "$code" = 0 ] || { fail "random play: exit ${code:-none}, want 0: $(said)"; exit 1; }
starts=$(grep -c start "$work/played" 2>/dev/null)
[ "$starts" = 1 ] || fail "an Esc 0.2 s after the player's end: ${starts:-no} players started, want 1"
finish "window: refused with no display; opened, took a key, ended with code 0; random play ended by an Esc 0.2 s after a player"
