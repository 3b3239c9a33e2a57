#!/usr/bin/env bash
# The window's display goes away (its X server is killed), at the menu and during a play from a
# disc image: the program ends within two seconds with one line and a non-zero exit code, and
# leaves no player process and no private folder behind. A display that is not there at all
# is refused with one line.
#   window_display_lost.sh QUORVISTA SAMPLE_FOLDER
set -u
program=$1
folder=$2
. "$(dirname "$0")/window_session.sh"

. "$(dirname "$0")/one_module_disc.sh"
make_one_module_disc "$folder" ""
cat > "$play/PLAYER.SH" <<PLAYER
#!/bin/sh
echo \$\$ > "$work/group"
echo playing > "$work/playing"
exec sleep 1000
PLAYER
chmod +x "$play/PLAYER.SH"

# A display named that is not there: one line, ours alone (none of SDL's probing of other
# kinds of display before it), exit code 2.
env -u WAYLAND_DISPLAY -u XDG_RUNTIME_DIR DISPLAY=:4711 timeout 30 "$program" --ui window "$play" > /dev/null 2> "$work/err"
code=$?
[ "$code" = 2 ] || fail "a display that is not there: exit $code, want 2"
[ "$(wc -l < "$work/err")" = 1 ] && grep -q "^quorvista: cannot open a window on the display :4711" "$work/err" ||
  fail "a display that is not there: said $(cat "$work/err")"

# Runs the program under a fresh Xvfb up to the moment the case names, then kills the server.
display_case() {
  local name=$1 moment=$2
  rm -f "$work/group" "$work/playing"
  start_xvfb || { fail "$name: no display"; return; }
  XDG_RUNTIME_DIR=$runtime start_window "$name" --cdrom "D=$work/disc.iso" "$play" || { kill -KILL "$xvfb_pid"; return; }
  if [ "$moment" = play ]; then
    # Keys a person's gap apart.
    xdotool key --window "$window" Return
    sleep 0.3
    xdotool type --window "$window" aero
    xdotool key --window "$window" Return
    sleep 0.5
    xdotool key --window "$window" Return
    wait_file "$work/playing" || fail "$name: the player did not start"
  fi
  kill -KILL "$xvfb_pid"
  wait "$xvfb_pid" 2>/dev/null
  wait_exit 2
  if [ -z "$code" ]; then
    fail "$name: still running two seconds after the display went"
    pkill -KILL -P "$runner"
  elif [ "$code" = 0 ]; then
    fail "$name: exit code 0"
  fi
  grep -q "quorvista: the display has gone away" "$work/err" || fail "$name: no word of it: $(cat "$work/err")"
  if [ -s "$work/group" ]; then
    pgrep -g "$(cat "$work/group")" > /dev/null && { fail "$name: the player outlived us"; pkill -KILL -g "$(cat "$work/group")"; }
  fi
  [ -z "$(ls -A "$runtime")" ] || fail "$name: left behind: $(ls -A "$runtime")"
  wait "$runner" 2>/dev/null
  runner=""
}

display_case "the display killed at the menu" menu
display_case "the display killed during a play" play

finish "window: a dead display at the menu and during a play ends the program at once, nothing left"
