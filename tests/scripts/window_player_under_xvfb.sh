#!/usr/bin/env bash
# The player inside the window, typed to with xdotool and seen in screenshots against the
# pictures of headless runs (--png):
# - a player's own screen shows in the window, drawn with the system's font: a player that
#   writes the title's text where the title screen has it shows the same glyphs there; the
#   key typed into the window reaches it, it ends, and the list is back as it was;
# - a player that fails at once stays in sight with our line below it, and a key typed
#   meanwhile is the system's;
# - Esc typed into the window ends our player's module, and the list is back (how long that
#   took is said, for docs/benchmarks.md);
# - random play of our player ends on Esc Esc typed at 0.2 and at 0.4 s, with no further
#   module started.
#   window_player_under_xvfb.sh QUORVISTA WINDOW_SHOT
set -u
program=$1
shot_tool=$2
work=$(mktemp -d)
. "$(dirname "$0")/x_display.sh"
trap 'stop_window_and_xvfb; rm -rf "$work"' EXIT
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
# No window size of a person's own.
export XDG_CONFIG_HOME=$work/config
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

"$program" --no-config --demo "$work/demo" --ui headless --keys "" > /dev/null 2>&1
demo_drive="D=$work/demo/DISC1,$work/demo/DISC2,$work/demo/DISC3,$work/demo/DISC4"

# A program folder of the demo's catalogue whose PLAYER.SH is given as $2.
program_folder() {
  mkdir -p "$work/$1"
  cp "$work/demo/VORLANDA.DAT" "$work/$1/"
  printf 'PLAYER.SH\r\n\r\n' > "$work/$1/VORLANDA.CFG"
  printf '%s\n' "#!/bin/sh" "$2" > "$work/$1/PLAYER.SH"
  chmod +x "$work/$1/PLAYER.SH"
}
# The demo's own player (ours), each start written down.
program_folder ours "echo start >> '$work/played'
exec '$work/demo/PLAYER.SH' \"\$@\""
# A player that writes the title's text at its place (row 4, column 27) in yellow on blue,
# then waits for one key.
program_folder writer "printf '\\033[2J\\033[1;33;44m\\033[4;27HMods Quorvista Data Manager\\033[0m'
stty raw -echo
dd bs=1 count=1 > /dev/null 2>&1
echo ended >> '$work/written'"

# A player that writes the same and fails at once.
program_folder failing "printf '\\033[2J\\033[1;33;44m\\033[4;27HMods Quorvista Data Manager\\033[0m\\r\\n'
echo ended >> '$work/failed'
exit 3"

# The pictures of headless runs: the main menu, and the list of a search.
"$program" --no-config --ui headless --cdrom "$demo_drive" --keys "" --png "$work/menu.png" "$work/ours" > /dev/null 2>&1
"$program" --no-config --ui headless --cdrom "$demo_drive" --keys '\raadul\r' --png "$work/list.png" "$work/ours" \
  > /dev/null 2>&1
[ -s "$work/menu.png" ] && [ -s "$work/list.png" ] || { echo "FAIL: no pictures of headless runs"; exit 1; }

start_xvfb || exit 1

# Sets window once the window shows a picture.
wait_for_picture() {
  for _ in $(seq 300); do
    window=$(xdotool search --onlyvisible --name Quorvista 2>/dev/null | tail -1)
    if [ -n "$window" ] && xwd -silent -id "$window" > "$work/shot.xwd" 2>/dev/null &&
      "$shot_tool" picture "$work/shot.xwd" "$work/shot.png" 2>/dev/null; then
      return 0
    fi
    sleep 0.1
  done
  return 1
}
# Waits up to ten seconds for the window to show the picture $1 (same) or another one
# (other); $2.
shows() {
  local wanted=$1 picture=$2
  for _ in $(seq 500); do
    if xwd -silent -id "$window" > "$work/shot.xwd" 2>/dev/null; then
      "$shot_tool" same "$work/shot.xwd" "$picture" 2>/dev/null
      case "$wanted:$?" in same:0 | other:1) return 0 ;; esac
    fi
    sleep 0.02
  done
  return 1
}
start_window() {
  rm -f "$work/exit"
  ( "$program" --no-config --ui window --cdrom "$demo_drive" "$work/$1" > "$work/out" 2>&1
    echo "$?" > "$work/exit" ) &
  runner=$!
  wait_for_picture || { fail "$1: no window"; cat "$work/out"; return 1; }
}
# Esc at the main menu quits; Xvfb is told to let go of Esc, should the window have gone
# before xdotool did.
quit_window() {
  for _ in $(seq 50); do
    [ -s "$work/exit" ] && break
    xdotool key --window "$window" Escape 2>/dev/null
    sleep 0.2
  done
  xdotool keyup Escape 2>/dev/null
  [ "$(cat "$work/exit" 2>/dev/null)" = 0 ] || fail "$1: exit $(cat "$work/exit" 2>/dev/null), want 0"
  wait "$runner" 2>/dev/null
  runner=""
}
# From the main menu: the search "aadul", then Enter on the first module.
play_from_list() {
  xdotool key --window "$window" Return
  xdotool type --window "$window" aadul
  xdotool key --window "$window" Return
  shows same "$work/list.png" || fail "$1: no list"
  xdotool key --window "$window" Return
}

# The player's own screen.
if start_window writer; then
  play_from_list writer
  drawn=no
  for _ in $(seq 500); do
    xwd -silent -id "$window" > "$work/shot.xwd" 2>/dev/null &&
      "$shot_tool" cells "$work/shot.xwd" "$work/menu.png" 4 27 53 2>/dev/null && { drawn=yes; break; }
    sleep 0.02
  done
  [ "$drawn" = yes ] || fail "the player's text is not drawn with the system's glyphs"
  "$shot_tool" same "$work/shot.xwd" "$work/menu.png" 2>/dev/null && fail "the title screen, not the player's"
  xdotool key --window "$window" x
  shows same "$work/list.png" || fail "the list is not back after the player"
  [ "$(cat "$work/written" 2>/dev/null)" = ended ] || fail "the key typed into the window did not reach the player"
  quit_window writer
fi

# A player that fails at once: what it wrote stays in sight, with our line below it.
if start_window failing; then
  play_from_list failing
  for _ in $(seq 100); do [ -s "$work/failed" ] && break; sleep 0.1; done
  [ -s "$work/failed" ] || fail "the failing player did not run"
  sleep 0.3
  xwd -silent -id "$window" > "$work/shot.xwd" 2>/dev/null
  "$shot_tool" cells "$work/shot.xwd" "$work/menu.png" 4 27 53 ||
    fail "what a failing player wrote is not in sight after its end"
  grep -q "exit code 3" "$work/out" || fail "no line of ours about the failing player"
  # An Esc typed meanwhile is the system's: the list comes back and leaves for the main menu.
  xdotool key --window "$window" Escape
  shows same "$work/menu.png" || fail "an Esc typed while the failure was shown did not leave the list"
  quit_window failing
fi

# Esc ends our player's module.
if start_window ours; then
  play_from_list ours
  for _ in $(seq 100); do [ -s "$work/played" ] && break; sleep 0.1; done
  shows other "$work/list.png" || fail "our player's screen never showed"
  begun=$(date +%s%N)
  xdotool key --window "$window" Escape
  if shows same "$work/list.png"; then
    echo "the list was back $(( ($(date +%s%N) - begun) / 1000000 )) ms after the Esc"
  else
    fail "the list is not back after Esc"
  fi
  quit_window ours
fi

# Random play ended by Esc Esc at a person's pace.
for gap in 0.2 0.4; do
  rm -f "$work/played"
  start_window ours || continue
  xdotool key --window "$window" Down
  xdotool key --window "$window" Return
  for _ in $(seq 100); do [ -s "$work/played" ] && break; sleep 0.1; done
  shows other "$work/menu.png" || fail "random play: the player's screen never showed"
  xdotool key --window "$window" Escape
  sleep "$gap"
  xdotool key --window "$window" Escape
  # The main menu is drawn again only once random play has ended.
  shows same "$work/menu.png" || fail "random play, Esc Esc $gap s apart: the main menu is not back"
  starts=$(grep -c start "$work/played" 2>/dev/null)
  [ "$starts" = 1 ] || fail "random play, Esc Esc $gap s apart: ${starts:-no} players started, want 1"
  quit_window "random play"
done

[ "$failures" -eq 0 ] || exit 1
echo "window: the player's own screen in the window and its keys; Esc ends our player's module; Esc Esc at 0.2 and 0.4 s ends random play"
