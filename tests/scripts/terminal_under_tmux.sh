#!/usr/bin/env bash
# The terminal front-end as a person meets it, under tmux: the title screen comes up, the
# arrows move the highlight, a play from the result list hands the terminal to the player
# and takes it back; the menu, the search and Esc Esc in random play work with keys a
# person's gaps apart as well as all at once; and on every way out (Esc, Ctrl-C, SIGTERM, SIGHUP, a crash signal, a
# start-up message, a player that crashes or leaves the terminal raw) the shell's terminal is
# sane again.
#   terminal_under_tmux.sh QUORVISTA SAMPLE_FOLDER
set -u
program=$1
folder=$2
test_name=terminal
. "$(dirname "$0")/tmux_session.sh"

# Starts the program with the arguments in a fresh pane.
start() { start_pane "$program $*"; }

# Checks the end: the exit code, a cooked terminal with echo, the normal screen.
check_end_here() {
  check_end "$1" "$2" || return
  shows "Mods Quorvista" && fail "$1: alternate screen left on"
}

# Back from the result list to the menu, then Esc there ends the run.
list_to_end() {
  keys Escape
  wait_for "Lecture al" || fail "$1: Esc did not leave the list"
  keys Escape
  check_end_here "$1" 0
}

# From the menu to a search typed and started.
search_for() {
  keys Enter
  wait_for "de recherche (2" || return 1
  keys "$@" Enter
}

menu_case() {
  local name=$1 want=$2
  shift 2
  start "$folder"
  wait_for "Mods Quorvista Data Manager" || { fail "$name: no title screen"; return; }
  keys_seen Down || fail "$name: Down changed nothing"
  "$@"
  check_end_here "$name" "$want"
}

menu_case "Esc" 0 keys Escape

# A terminal whose character set is ASCII (LC_ALL=C) has no circled C: the credit reads
# "(c) 1996 Kivel", not "c 1996 Kivel".
start_pane "env LC_ALL=C $program $folder"
wait_for "Mods Quorvista Data Manager" || fail "ASCII: no title screen"
shows "(c) 1996 Kivel" || fail "ASCII: the credit is not \"(c) 1996 Kivel\": $(screen)"
keys Escape
check_end_here "ASCII credit" 0
menu_case "Ctrl-C" 255 keys C-c
menu_case "SIGTERM" 143 signal TERM
menu_case "SIGHUP" 129 signal HUP
menu_case "a crash signal" 139 signal SEGV

# A start-up message is printed on the normal screen and ends the run with code 1.
mkdir -p "$work/empty"
start "$work/empty"
wait_for "VORLANDA.DAT introuvable" || fail "start-up message: not shown"
check_end_here "start-up message" 1

# Plays from the result list: the player gets a sane terminal, then the list comes back.
play=$work/play
mkdir -p "$play/disc/MODULES/AUTHORS.A-F/ZOLVIK"
cp "$folder/VORLANDA.DAT" "$play/"
printf 'PLAYER.SH\r\n-v\r\n' > "$play/VORLANDA.CFG"
printf 'module' > "$play/disc/MODULES/AUTHORS.A-F/ZOLVIK/AERODROM.MOD"

play_case() {
  local name=$1 behaviour=$2
  cat > "$play/PLAYER.SH" <<PLAYER
#!/bin/sh
echo "\$@" > "$work/played"
stty -a > "$work/player-stty"
echo "the test player is playing"
sleep 1
$behaviour
PLAYER
  chmod +x "$play/PLAYER.SH"
  rm -f "$work/played" "$work/player-stty"
  start "--cdrom D=$play/disc $play"
  wait_for "Mods Quorvista Data Manager" || { fail "$name: no title screen"; return; }
  search_for a e r o
  wait_for "Aerodrome" || fail "$name: no result list"
  keys Enter
  wait_for "the test player is playing" || fail "$name: the player did not take the terminal"
  wait_for "Auteur" || fail "$name: the list did not come back"
  grep -q -F -- "-v $play/disc/MODULES/AUTHORS.A-F/ZOLVIK/AERODROM.MOD" "$work/played" 2>/dev/null ||
    fail "$name: the player got \"$(cat "$work/played" 2>/dev/null)\""
  grep -q -E '(^| )icanon( |$)' "$work/player-stty" 2>/dev/null || fail "$name: the player got a raw terminal"
  list_to_end "$name"
  # The player drew on the program's screen: the shell's screen shows nothing of it.
  shows "the test player is playing" &&
    fail "$name: the player's screen is left above the prompt"
}

play_case "a play and back" ""
play_case "a player that crashes" 'kill -SEGV $$'
play_case "a player that leaves the terminal raw" 'stty raw -echo'

# Up to the player: from the title screen to a play of the one module of the sample.
start_play() {
  start "--cdrom D=$play/disc $play"
  wait_for "Mods Quorvista Data Manager" || return 1
  search_for a e r o
  wait_for "Aerodrome" || return 1
  keys Enter
}

# The player inherits no descriptor of ours: 3 to 9 are closed in it (the shell keeps its
# own above 9).
cat > "$play/PLAYER.SH" <<PLAYER
#!/bin/sh
for fd in 3 4 5 6 7 8 9; do if ( : <&\$fd ) 2>/dev/null; then echo \$fd; fi; done > "$work/player-fds"
echo "the test player is playing"
PLAYER
rm -f "$work/player-fds"
start_play || fail "descriptors: no play"
wait_for "Auteur" || fail "descriptors: the list did not come back"
[ -f "$work/player-fds" ] && [ ! -s "$work/player-fds" ] ||
  fail "descriptors: the player inherited $(tr '\n' ' ' < "$work/player-fds" 2>/dev/null)"
list_to_end "descriptors"

# A signal that ends us while a player plays ends the player and all it started too; a
# player that ignores it is ended all the same.
player_signal_case() {
  local name=$1 signal_name=$2 want=$3 prelude=$4
  local marker=3$$$RANDOM
  cat > "$play/PLAYER.SH" <<PLAYER
#!/bin/sh
$prelude
echo "the test player is playing"
sleep $marker
PLAYER
  start_play || { fail "$name: no play"; return; }
  wait_for "the test player is playing" || { fail "$name: the player did not start"; return; }
  signal "$signal_name"
  check_end_here "$name" "$want"
  pgrep -f "sleep $marker" > /dev/null && fail "$name: a player process outlived the program"
  kill -KILL $(pgrep -f "sleep $marker") 2>/dev/null
}

player_signal_case "SIGTERM during a play" TERM 143 ""
player_signal_case "SIGHUP during a play" HUP 129 ""
player_signal_case "SIGTERM during a play that ignores it" TERM 143 "trap '' TERM HUP"

# Ctrl-C during a play is the player's: it ends, the list comes back.
cat > "$play/PLAYER.SH" <<PLAYER
#!/bin/sh
echo "the test player is playing"
exec sleep 3$$
PLAYER
start_play || fail "Ctrl-C during a play: no play"
wait_for "the test player is playing" || fail "Ctrl-C during a play: the player did not start"
keys C-c
wait_for "Auteur" || fail "Ctrl-C during a play: the list did not come back"
list_to_end "Ctrl-C during a play"

# Terminal modes a player leaves behind are undone when the list comes back and at the end:
# the title on row 4 as drawn, the shell's text after the end readable, the pane's flags off.
flags() { in_tmux display -p -t "$session" "$1"; }
mode_case() {
  local name=$1 sequence=$2
  cat > "$play/PLAYER.SH" <<PLAYER
#!/bin/sh
printf '$sequence'
echo "the test player is playing"
PLAYER
  start "--cdrom D=$play/disc $play"
  wait_for "Mods Quorvista Data Manager" || { fail "$name: no title screen"; return; }
  search_for a e r o
  wait_for "Aerodrome" || { fail "$name: no result list"; return; }
  keys Enter
  wait_for "Auteur" || { fail "$name: the list did not come back"; return; }
  # The list drawn whole: its last line shows.
  wait_for "Esc: menu" || fail "$name: the list is not drawn whole"
  [ "$(screen | sed -n 4p | grep -c 'Mods Quorvista Data Manager')" = 1 ] ||
    fail "$name: the title is not on row 4 after the play"
  in_tmux capture-pane -e -p -t "$session" | grep -q $'[\016\017]' && fail "$name: the screen is drawn in another character set"
  keys Escape
  wait_for "Lecture al" || fail "$name: Esc did not leave the list"
  keys Escape
  wait_for "the run ended" || fail "$name: the text after the end is not readable"
  in_tmux capture-pane -e -p -t "$session" | grep -q $'\016[^\017]*the run ended' &&
    fail "$name: the shell's text after the end is in another character set"
  local left
  left=$(flags 'mouse #{mouse_any_flag} keypad #{keypad_flag} cursor-keys #{keypad_cursor_flag} origin #{origin_flag} insert #{insert_flag} wrap #{wrap_flag} scroll #{scroll_region_upper}-#{scroll_region_lower}')
  [ "$left" = "mouse 0 keypad 0 cursor-keys 0 origin 0 insert 0 wrap 1 scroll 0-29" ] ||
    fail "$name: the pane is left with $left"
}

mode_case "a scroll region with origin mode" '\033[5;15r\033[?6h'
mode_case "the line-drawing character set" '\033(0'
mode_case "the line-drawing set shifted in" '\033)0\016'
mode_case "mouse tracking" '\033[?1000h\033[?1002h\033[?1006h'
mode_case "application keypad and cursor keys" '\033=\033[?1h'
mode_case "insert mode, no autowrap" '\033[4h\033[?7l'

# A player that fails at once stays in sight: its output and below it our line (what ran,
# how it ended) for two seconds, then the list again.
failing_case() {
  local name=$1 body=$2 ours=$3 mode=$4
  printf '#!/bin/sh\n%s\n' "$body" > "$play/PLAYER.SH"
  chmod "$mode" "$play/PLAYER.SH"
  start_play || { fail "$name: no play"; return; }
  wait_for "$ours" || { fail "$name: our line \"$ours\" not shown"; return; }
  local shown
  shown=$(date +%s%N)
  wait_for "Auteur" || fail "$name: the list did not come back"
  local stayed=$((($(date +%s%N) - shown) / 1000000))
  [ "$stayed" -ge 1000 ] || fail "$name: our line went after $stayed ms"
  list_to_end "$name"
  chmod +x "$play/PLAYER.SH"
}

failing_case "a player that fails" 'echo "no sound server here"; exit 3' \
  "PLAYER.SH -v $play/disc/MODULES/AUTHORS.A-F/ZOLVIK/AERODROM.MOD: exit code 3" +x
failing_case "a player that cannot start" 'exit 0' "PLAYER.SH: Permission denied" -x

# The players random play started.
starts() { wc -l < "$work/starts" 2>/dev/null || echo 0; }
three_starts() { [ "$(starts)" -ge 3 ]; }

# Random play with a failing player: one start per two seconds at most, and the Esc typed
# meanwhile ends it.
printf '#!/bin/sh\necho start >> "%s"\necho "no sound server here"\nexit 1\n' "$work/starts" > "$play/PLAYER.SH"
chmod +x "$play/PLAYER.SH"
rm -f "$work/starts"
start "--cdrom D=$play/disc $play"
if wait_for "Mods Quorvista Data Manager"; then
  keys_seen Down || fail "random play with a failing player: Down changed nothing"
  keys Enter
  began=$(date +%s%N)
  # Three starts, two seconds apart at least, take four seconds.
  wait_until three_starts || fail "random play with a failing player: $(starts) starts, not three"
  took=$((($(date +%s%N) - began) / 1000000))
  [ "$took" -ge 3800 ] || fail "random play with a failing player: three starts in $took ms"
  keys Escape
  wait_for "Lecture al" || fail "random play with a failing player: no menu after Esc"
  keys Escape
  # The run ends only once Esc has ended the random play and a second one the menu.
  check_end_here "random play with a failing player" 0
else
  fail "random play with a failing player: no title screen"
fi

# Keys as a person types them, the gap apart (0: all in one go, as a script sends them).
typed() {
  local gap=$1 key
  shift
  if [ "$gap" = 0 ]; then
    keys "$@"
    return
  fi
  for key in "$@"; do
    keys "$key"
    sleep "$gap"
  done
}

for gap in 0 0.15 0.3; do
  # The main menu: Alt+P and Alt+H are no Esc and no P or H; Down moves the highlight by
  # one, so Enter starts random play, which asks for a disc (there is no drive).
  start "$folder"
  if wait_for "Mods Quorvista Data Manager"; then
    typed "$gap" M-p Down M-h Enter
    wait_for "dans le lecteur" || fail "menu at gaps of $gap s: Down Enter did not reach random play"
    [ -s "$work/exit" ] && fail "menu at gaps of $gap s: an Alt key ended the program"
    typed "$gap" Escape Escape
    check_end_here "menu at gaps of $gap s" 0
  else
    fail "menu at gaps of $gap s: no title screen"
  fi

  # The search text: Alt+A is ignored, Ctrl-J is a character (code 10) and not Enter.
  start "$folder"
  if wait_for "Mods Quorvista Data Manager"; then
    typed "$gap" Enter a e M-a r o C-j
    # Ctrl-J shows as its glyph in the text once every key is taken.
    wait_for "aero◙" || fail "search at gaps of $gap s: \"aero\" and Ctrl-J not shown as the text"
    shows "Auteur" && fail "search at gaps of $gap s: Ctrl-J searched"
    shows "de recherche (2" || fail "search at gaps of $gap s: Alt+A or Ctrl-J left the search"
    typed "$gap" BSpace Enter
    wait_for "Aerodrome" || fail "search at gaps of $gap s: \"aero\" typed around Alt+A found nothing"
    typed "$gap" Escape Escape
    check_end_here "search at gaps of $gap s" 0
  else
    fail "search at gaps of $gap s: no title screen"
  fi

  # Random play with a player that ends on a key: Esc for the player, then Esc the gap
  # later ends random play before the next module.
  cat > "$play/PLAYER.SH" <<PLAYER
#!/bin/sh
echo start >> "$work/starts"
saved=\$(stty -g)
stty raw -echo
echo "the test player waits for a key"
dd bs=1 count=1 > /dev/null 2>&1
stty "\$saved"
PLAYER
  chmod +x "$play/PLAYER.SH"
  rm -f "$work/starts"
  start "--cdrom D=$play/disc $play"
  if wait_for "Mods Quorvista Data Manager"; then
    typed 0.3 Down Enter
    wait_for "the test player waits for a key" || fail "Esc Esc at gaps of $gap s: no player"
    typed "$gap" Escape Escape
    wait_for "Lecture al" || fail "Esc Esc at gaps of $gap s: no menu after Esc Esc"
    keys Escape
    # Ended, the run has started every player it was going to.
    check_end_here "Esc Esc at gaps of $gap s" 0 &&
      { [ "$(starts)" = 1 ] || fail "Esc Esc at gaps of $gap s: $(starts) players started, random play went on"; }
  else
    fail "Esc Esc at gaps of $gap s: no title screen"
  fi
done

# Stopped (SIGTSTP) the program gives the terminal back to the shell; continued (fg) it takes
# it again and draws everything. The same for a stop it cannot catch (SIGSTOP), and for the
# stop key typed at the menu (Ctrl-Z, which the terminal turns into SIGTSTP).
stop_case() {
  local name=$1 stop_signal=$2
  in_tmux kill-session -t "$session" 2>/dev/null
  in_tmux new-session -d -s "$session" -x 100 -y 30 "PS1='shell> ' bash --norc --noprofile"
  wait_for "shell>" || { fail "$name: no shell"; return; }
  keys "PS1='prompt> '; $program $folder & echo \$! > $work/pid; fg" Enter
  wait_for "Mods Quorvista Data Manager" || { fail "$name: no title screen"; return; }
  if [ "$stop_signal" = C-z ]; then keys C-z; else signal "$stop_signal"; fi
  wait_for "Stopped" || { fail "$name: the shell did not see the stop"; return; }
  rm -f "$work/stty"
  keys "stty -a > $work/stty" Enter
  wait_file "$work/stty"
  if [ "$stop_signal" != STOP ]; then
    grep -q -E '(^| )icanon( |$)' "$work/stty" || fail "$name: the shell got a raw terminal"
    shows "Mods Quorvista" && fail "$name: the alternate screen stayed on"
  fi
  keys "clear; fg" Enter
  wait_for "Mods Quorvista Data Manager" || fail "$name: not drawn again after fg"
  wait_for "Lecture aléatoire" || fail "$name: the screen is not whole after fg"
  keys Escape
  wait_for "prompt>" || fail "$name: Esc after fg did not end the run"
  rm -f "$work/stty"
  keys "stty -a > $work/stty" Enter
  wait_file "$work/stty"
  grep -q -E '(^| )icanon( |$)' "$work/stty" || fail "$name: terminal left without icanon"
}

stop_case "a stop and fg" TSTP
stop_case "a stop it cannot catch and fg" STOP
stop_case "Ctrl-Z at the menu and fg" C-z

# The disc request with no disc: a key, then during the six-second settle wait Esc and q a
# person's second and a half apart. The next pass takes the Esc and goes back to the title
# screen; read together they would be Alt+Q, a key that asks again.
start "$folder"
wait_for "Mods Quorvista Data Manager" || fail "disc request keys: no title screen"
search_for a e r o || fail "disc request keys: no search"
wait_for "Aerodrome" || fail "disc request keys: no result list"
keys Enter
wait_for "puis pressez une touche" || fail "disc request keys: no disc request"
keys Space
sleep 1
keys Escape
sleep 1.5
keys q
wait_for "Lecture aléatoire" || fail "disc request keys: Esc then q during the settle wait did not lead back to the title screen"
keys Escape
check_end_here "disc request keys" 0

finish "terminal runs: sane after Esc, Ctrl-C, SIGTERM, SIGHUP, SIGSEGV, a start-up message, plays, signals during a play and the modes a player leaves; menu, search and Esc Esc in random play at a person's pace; Esc then q typed during the disc request's settle wait"
