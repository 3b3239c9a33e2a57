#!/usr/bin/env bash
# The window on a desktop (Xvfb with a window manager), against the pictures of headless runs:
# - the desktop entry passes desktop-file-validate;
# - Esc held down as the window opens is not acted on, and a key typed meanwhile is;
# - Alt+Enter makes the window fill the screen, the picture scaled by a whole step and
#   centred, and Alt+Enter again gives the window back its size;
# - a window made larger shows the picture two times as large; its size is kept for the
#   next window;
# - with --aspect 4:3 the window opens at 720x540;
# - the window closed during a play ends the program and the player;
# - a start-up message of the system (no catalogue) and a bad line of the configuration file
#   are shown in a box.
#   window_desktop_under_xvfb.sh QUORVISTA WINDOW_SHOT SOURCE_DIR
set -u
program=$1
shot_tool=$2
source_dir=$3
. "$(dirname "$0")/window_session.sh"

if command -v desktop-file-validate > /dev/null; then
  desktop-file-validate "$source_dir/desktop/quorvista.desktop" || fail "the desktop entry is not valid"
fi

"$program" --no-config --demo "$work/demo" --ui headless --keys "" --png "$work/menu.png" > /dev/null 2>&1
"$program" --no-config --demo "$work/demo" --ui headless --keys "{Down}" --png "$work/down.png" > /dev/null 2>&1
[ -s "$work/menu.png" ] && [ -s "$work/down.png" ] || { echo "FAIL: no pictures of headless runs"; exit 1; }

# A screen larger than two steps of the picture (1440x800).
start_xvfb 1600x1000 || exit 1
start_window_manager || exit 1

# Waits up to ten seconds for the window's size to be $1 (WIDTHxHEIGHT).
sized() {
  for _ in $(seq 500); do
    [ "$(xdotool getwindowgeometry "$window" 2>/dev/null | awk '/Geometry/ {print $2}')" = "$1" ] && return 0
    sleep 0.02
  done
  return 1
}
# The window of the demo, with the options given after the case's name.
start_demo_window() {
  local name=$1
  shift
  start_window "$name" --no-config --demo "$work/demo" "$@"
}

# Esc held down (the X server repeats it) as the window opens and takes the focus.
xdotool keydown Escape
if start_demo_window "held Esc"; then
  # Down, typed into the focused window while Esc is still held, is taken; the held Esc is
  # repeated before it.
  xdotool key Down
  shows same "$work/down.png" || fail "a key typed while Esc was held at the start was not taken"
  [ -s "$work/exit" ] && fail "Esc held at the start ended the program"
  xdotool keyup Escape
  quit_window "held Esc"
fi
xdotool keyup Escape

# Full screen and back; a larger window, kept.
if start_demo_window "full screen"; then
  sized 720x400 || fail "the window opens at $(xdotool getwindowgeometry "$window" | awk '/Geometry/ {print $2}'), want 720x400"
  xdotool key --window "$window" alt+Return
  sized 1600x1000 || fail "Alt+Enter: the window does not fill the screen"
  shows same "$work/menu.png" || fail "full screen: not the picture at two steps, centred"
  xdotool key --window "$window" alt+Return
  sized 720x400 || fail "Alt+Enter again: the window is not back at 720x400"
  xdotool windowsize "$window" 1500 850
  sized 1500x850 || fail "the window could not be made larger"
  shows same "$work/menu.png" || fail "a window of 1500x850: not the picture at two steps, centred"
  quit_window "full screen"
fi
if start_demo_window "the size kept"; then
  sized 1500x850 || fail "the next window is not at the size kept"
  quit_window "the size kept"
fi

rm -rf "$XDG_CONFIG_HOME"
if start_demo_window 4:3 --aspect 4:3; then
  sized 720x540 || fail "--aspect 4:3: the window opens at another size than 720x540"
  quit_window "4:3"
fi

# The window closed (Alt+F4, the window manager's) while a player runs: the program ends as on
# a hang-up, and the player with it.
program_folder closing "echo \$\$ > '$work/group'
exec sleep 1000"
if start_window closing --no-config --cdrom "D=$work/demo/DISC1" "$work/closing"; then
  xdotool key --window "$window" Return
  xdotool type --window "$window" aadul
  xdotool key --window "$window" Return
  for _ in $(seq 100); do
    [ -s "$work/group" ] && break
    xdotool key --window "$window" Return
    sleep 0.2
  done
  if [ -s "$work/group" ]; then
    xdotool windowactivate --sync "$window"
    xdotool key alt+F4
    wait_exit 5
    [ "$code" = 129 ] || fail "closed during a play: exit ${code:-none}, want 129 (SIGHUP)"
    pgrep -g "$(cat "$work/group")" > /dev/null && { fail "closed during a play: the player outlived us"; pkill -KILL -g "$(cat "$work/group")"; }
  else
    fail "closing: the player did not start"
  fi
fi
wait "$runner" 2>/dev/null
runner=""

# A problem before the screens, in a box as well as where it was written: $1 names the case,
# $2 the exit code, $3 the text written, $4 the file it is written to, then the options.
# Run as the desktop entry runs it: quorvista-window itself, since quorvista reads the options
# before it hands the window over.
in_a_box() {
  local name=$1 want=$2 text=$3 written=$4
  shift 4
  start_program "$(dirname "$program")/quorvista-window" --ui window "$@"
  # The text is written before the box opens (and the system's window, if any, has closed).
  for _ in $(seq 100); do grep -q -- "$text" "$work/$written" 2>/dev/null && break; sleep 0.1; done
  grep -q -- "$text" "$work/$written" || fail "$name: \"$text\" not written"
  # The box has no class that xdotool's search looks for.
  box=""
  for _ in $(seq 100); do
    box=$(xwininfo -name Quorvista -int 2>/dev/null | awk '/Window id/ {print $4}')
    # Not the system's window, which may not have gone yet.
    [ -n "$box" ] && [ "$(xwininfo -id "$box" | awk '/Width/ {print $2}')" != 720 ] && break
    box=""
    sleep 0.1
  done
  if [ -n "$box" ]; then
    xdotool key --window "$box" Return
    wait_exit 5
    [ "$code" = "$want" ] || fail "$name: exit ${code:-none}, want $want"
  else
    fail "$name: no box"
  fi
  wait "$runner" 2>/dev/null
  runner=""
}
mkdir "$work/empty"
in_a_box "no catalogue" 1 "VORLANDA.DAT" out --no-config "$work/empty"
printf -- '--cdrom D=/discs\nnot an option\n' > "$work/bad-config"
in_a_box "a bad configuration line" 2 "bad-config, line 2" err --config "$work/bad-config" "$work/empty"

finish "window: a valid desktop entry; a held Esc passed over; full screen and back; sizes kept; 4:3; closed during a play; a box for a start-up message and a bad configuration line"
