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
. "$(dirname "$0")/window_session.sh"

"$program" --no-config --demo "$work/demo" --ui headless --keys "" > /dev/null 2>&1
demo_drive="D=$work/demo/DISC1,$work/demo/DISC2,$work/demo/DISC3,$work/demo/DISC4"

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

# The window of the program folder $work/$1, from the demo's discs.
start_folder_window() { start_window "$1" --no-config --cdrom "$demo_drive" "$work/$1"; }
# From the main menu: the search "aadul", then Enter on the first module.
play_from_list() {
  xdotool key --window "$window" Return
  xdotool type --window "$window" aadul
  xdotool key --window "$window" Return
  shows same "$work/list.png" || fail "$1: no list"
  xdotool key --window "$window" Return
}

# The player's own screen.
if start_folder_window writer; then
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
if start_folder_window failing; then
  play_from_list failing
  wait_file "$work/failed" || fail "the failing player did not run"
  # Still in sight a while after the end, not only at it.
  sleep 0.3
  xwd -silent -id "$window" > "$work/shot.xwd" 2>/dev/null
  "$shot_tool" cells "$work/shot.xwd" "$work/menu.png" 4 27 53 ||
    fail "what a failing player wrote is not in sight after its end"
  said | grep -q "exit code 3" || fail "no line of ours about the failing player"
  # An Esc typed meanwhile is the system's: the list comes back and leaves for the main menu.
  xdotool key --window "$window" Escape
  shows same "$work/menu.png" || fail "an Esc typed while the failure was shown did not leave the list"
  quit_window failing
fi

# Esc ends our player's module.
if start_folder_window ours; then
  play_from_list ours
  wait_file "$work/played"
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
  start_folder_window ours || continue
  xdotool key --window "$window" Down
  xdotool key --window "$window" Return
  wait_file "$work/played"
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

finish "window: the player's own screen in the window and its keys; Esc ends our player's module; Esc Esc at 0.2 and 0.4 s ends random play"
