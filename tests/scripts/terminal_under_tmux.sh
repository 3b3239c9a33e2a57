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
session=quorvista-test-$$
# A tmux server of our own: another test's on the default one may end while we use it.
server=quorvista-terminal-$$
work=$(mktemp -d)
trap 'tmux -L "$server" kill-server 2>/dev/null; rm -rf "$work"' EXIT
# A session that lives as long as the test, so that the server does not exit (and refuse the
# next session while it does) each time a test's session ends.
tmux -L "$server" new-session -d -s keeper "sleep 100000"
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Waits until the pane shows the text, for up to twenty seconds: a sanitizer build on a
# loaded machine has been seen to take more than five to its title screen.
wait_for() {
  for _ in $(seq 200); do
    tmux -L "$server" capture-pane -p -J -t "$session" | grep -q -F -- "$1" && return 0
    sleep 0.1
  done
  return 1
}

# Starts the program in a fresh pane; its exit code and the terminal's modes afterwards are
# written down by the shell that started it.
start() {
  rm -f "$work/exit" "$work/stty" "$work/pid"
  tmux -L "$server" kill-session -t "$session" 2>/dev/null
  tmux -L "$server" new-session -d -s "$session" -x 100 -y 30 \
    "sh -c 'echo \$\$ > $work/pid; exec $program $*'; echo EXIT=\$? > $work/exit; stty -a > $work/stty; sleep 30"
}

# Checks the end: the exit code, a cooked terminal with echo, the normal screen.
check_end() {
  local name=$1 want=$2
  for _ in $(seq 50); do [ -s "$work/stty" ] && break; sleep 0.1; done
  grep -q "EXIT=$want\$" "$work/exit" 2>/dev/null || fail "$name: exit $(cat "$work/exit" 2>/dev/null), want $want"
  grep -q -E '(^| )icanon( |$)' "$work/stty" || fail "$name: terminal left without icanon"
  grep -q -E '(^| )echo( |$)' "$work/stty" || fail "$name: terminal left without echo"
  tmux -L "$server" capture-pane -p -t "$session" | grep -q "Mods Quorvista" && fail "$name: alternate screen left on"
}

menu_case() {
  local name=$1 want=$2
  shift 2
  start "$folder"
  wait_for "Mods Quorvista Data Manager" || { fail "$name: no title screen"; return; }
  tmux -L "$server" send-keys -t "$session" Down
  sleep 0.3
  "$@"
  check_end "$name" "$want"
}

keys() { tmux -L "$server" send-keys -t "$session" "$@"; }
signal() { kill "-$1" "$(cat "$work/pid")"; }

menu_case "Esc" 0 keys Escape

# A terminal whose character set is ASCII (LC_ALL=C) has no circled C: the credit reads
# "(c) 1996 Kivel", not "c 1996 Kivel".
rm -f "$work/exit" "$work/stty"
tmux -L "$server" kill-session -t "$session" 2>/dev/null
tmux -L "$server" new-session -d -s "$session" -x 100 -y 30 \
  "env LC_ALL=C $program $folder; echo EXIT=\$? > $work/exit; stty -a > $work/stty; sleep 30"
wait_for "Mods Quorvista Data Manager" || fail "ASCII: no title screen"
tmux -L "$server" capture-pane -p -t "$session" | grep -q -F "(c) 1996 Kivel" ||
  fail "ASCII: the credit is not \"(c) 1996 Kivel\": $(tmux -L "$server" capture-pane -p -t "$session")"
tmux -L "$server" send-keys -t "$session" Down
sleep 0.3
keys Escape
check_end "ASCII credit" 0
menu_case "Ctrl-C" 255 keys C-c
menu_case "SIGTERM" 143 signal TERM
menu_case "SIGHUP" 129 signal HUP
menu_case "a crash signal" 139 signal SEGV

# A start-up message is printed on the normal screen and ends the run with code 1.
mkdir -p "$work/empty"
start "$work/empty"
wait_for "VORLANDA.DAT introuvable" || fail "start-up message: not shown"
check_end "start-up message" 1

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
  keys Enter
  sleep 0.2
  keys a e r o Enter
  wait_for "Aerodrome" || fail "$name: no result list"
  keys Enter
  wait_for "the test player is playing" || fail "$name: the player did not take the terminal"
  wait_for "Auteur" || fail "$name: the list did not come back"
  grep -q -F -- "-v $play/disc/MODULES/AUTHORS.A-F/ZOLVIK/AERODROM.MOD" "$work/played" 2>/dev/null ||
    fail "$name: the player got \"$(cat "$work/played" 2>/dev/null)\""
  grep -q -E '(^| )icanon( |$)' "$work/player-stty" 2>/dev/null || fail "$name: the player got a raw terminal"
  keys Escape
  sleep 0.3
  keys Escape
  check_end "$name" 0
}

play_case "a play and back" ""
play_case "a player that crashes" 'kill -SEGV $$'
play_case "a player that leaves the terminal raw" 'stty raw -echo'

# Up to the player: from the title screen to a play of the one module of the sample.
start_play() {
  start "--cdrom D=$play/disc $play"
  wait_for "Mods Quorvista Data Manager" || return 1
  keys Enter
  sleep 0.2
  keys a e r o Enter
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
keys Escape
sleep 0.3
keys Escape
check_end "descriptors" 0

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
  check_end "$name" "$want"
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
keys Escape
sleep 0.3
keys Escape
check_end "Ctrl-C during a play" 0

# Terminal modes a player leaves behind are undone when the list comes back and at the end:
# the title on row 4 as drawn, the shell's text after the end readable, the pane's flags off.
flags() { tmux -L "$server" display -p -t "$session" "$1"; }
mode_case() {
  local name=$1 sequence=$2
  cat > "$play/PLAYER.SH" <<PLAYER
#!/bin/sh
printf '$sequence'
echo "the test player is playing"
PLAYER
  rm -f "$work/exit"
  tmux -L "$server" kill-session -t "$session" 2>/dev/null
  tmux -L "$server" new-session -d -s "$session" -x 100 -y 30 \
    "$program --cdrom D=$play/disc $play; echo EXIT=\$? > $work/exit; echo after the run; sleep 30"
  wait_for "Mods Quorvista Data Manager" || { fail "$name: no title screen"; return; }
  keys Enter
  sleep 0.2
  keys a e r o Enter
  wait_for "Aerodrome" || { fail "$name: no result list"; return; }
  keys Enter
  wait_for "Auteur" || { fail "$name: the list did not come back"; return; }
  sleep 0.3
  [ "$(tmux -L "$server" capture-pane -p -t "$session" | sed -n 4p | grep -c 'Mods Quorvista Data Manager')" = 1 ] ||
    fail "$name: the title is not on row 4 after the play"
  tmux -L "$server" capture-pane -e -p -t "$session" | grep -q $'[\016\017]' && fail "$name: the screen is drawn in another character set"
  keys Escape
  sleep 0.3
  keys Escape
  wait_for "after the run" || fail "$name: the text after the end is not readable"
  tmux -L "$server" capture-pane -e -p -t "$session" | grep -q $'\016[^\017]*after the run' &&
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
  sleep 1
  tmux -L "$server" capture-pane -p -J -t "$session" | grep -q -F -- "$ours" || fail "$name: our line went at once"
  wait_for "Auteur" || fail "$name: the list did not come back"
  keys Escape
  sleep 0.3
  keys Escape
  check_end "$name" 0
  chmod +x "$play/PLAYER.SH"
}

failing_case "a player that fails" 'echo "no sound server here"; exit 3' \
  "PLAYER.SH -v $play/disc/MODULES/AUTHORS.A-F/ZOLVIK/AERODROM.MOD: exit code 3" +x
failing_case "a player that cannot start" 'exit 0' "PLAYER.SH: Permission denied" -x

# Random play with a failing player: one start per two seconds at most, and the Esc typed
# meanwhile ends it.
printf '#!/bin/sh\necho start >> "%s"\necho "no sound server here"\nexit 1\n' "$work/starts" > "$play/PLAYER.SH"
chmod +x "$play/PLAYER.SH"
rm -f "$work/starts"
start "--cdrom D=$play/disc $play"
if wait_for "Mods Quorvista Data Manager"; then
  keys Down
  sleep 0.2
  keys Enter
  sleep 5
  keys Escape
  wait_for "Lecture al" || fail "random play with a failing player: Esc did not end it"
  starts=$(wc -l < "$work/starts" 2>/dev/null || echo 0)
  { [ "$starts" -ge 1 ] && [ "$starts" -le 4 ]; } ||
    fail "random play with a failing player: $starts starts in about 5 s"
  keys Escape
  check_end "random play with a failing player" 0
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
    check_end "menu at gaps of $gap s" 0
  else
    fail "menu at gaps of $gap s: no title screen"
  fi

  # The search text: Alt+A is ignored, Ctrl-J is a character (code 10) and not Enter.
  start "$folder"
  if wait_for "Mods Quorvista Data Manager"; then
    typed "$gap" Enter a e M-a r o C-j
    sleep 0.5
    tmux -L "$server" capture-pane -p -t "$session" | grep -q "Auteur" && fail "search at gaps of $gap s: Ctrl-J searched"
    tmux -L "$server" capture-pane -p -t "$session" | grep -q "de recherche (2" ||
      fail "search at gaps of $gap s: Alt+A or Ctrl-J left the search"
    typed "$gap" BSpace Enter
    wait_for "Aerodrome" || fail "search at gaps of $gap s: \"aero\" typed around Alt+A found nothing"
    typed "$gap" Escape Escape
    check_end "search at gaps of $gap s" 0
  else
    fail "search at gaps of $gap s: no title screen"
  fi

  # Random play with a player that ends on a key: Esc for the player, then Esc the gap
  # later ends random play before the next module.
  cat > "$play/PLAYER.SH" <<PLAYER
#!/bin/sh
echo start >> "$work/starts"
echo "the test player waits for a key"
saved=\$(stty -g)
stty raw -echo
dd bs=1 count=1 > /dev/null 2>&1
stty "\$saved"
PLAYER
  chmod +x "$play/PLAYER.SH"
  rm -f "$work/starts"
  start "--cdrom D=$play/disc $play"
  if wait_for "Mods Quorvista Data Manager"; then
    typed 0.3 Down Enter
    wait_for "the test player waits for a key" || fail "Esc Esc at gaps of $gap s: no player"
    sleep 0.3
    typed "$gap" Escape Escape
    sleep 1.5
    starts=$(wc -l < "$work/starts" 2>/dev/null || echo 0)
    [ "$starts" = 1 ] || fail "Esc Esc at gaps of $gap s: $starts players started, random play went on"
    keys Escape
    check_end "Esc Esc at gaps of $gap s" 0
  else
    fail "Esc Esc at gaps of $gap s: no title screen"
  fi
done

# Stopped (SIGTSTP) the program gives the terminal back to the shell; continued (fg) it takes
# it again and draws everything. The same for a stop it cannot catch (SIGSTOP), and for the
# stop key typed at the menu (Ctrl-Z, which the terminal turns into SIGTSTP).
stop_case() {
  local name=$1 stop_signal=$2
  tmux -L "$server" kill-session -t "$session" 2>/dev/null
  tmux -L "$server" new-session -d -s "$session" -x 100 -y 30 "bash --norc --noprofile"
  sleep 0.3
  keys "PS1='prompt> '; $program $folder & echo \$! > $work/pid; fg" Enter
  wait_for "Mods Quorvista Data Manager" || { fail "$name: no title screen"; return; }
  if [ "$stop_signal" = C-z ]; then keys C-z; else signal "$stop_signal"; fi
  wait_for "Stopped" || { fail "$name: the shell did not see the stop"; return; }
  rm -f "$work/stty"
  keys "stty -a > $work/stty" Enter
  for _ in $(seq 50); do [ -s "$work/stty" ] && break; sleep 0.1; done
  if [ "$stop_signal" != STOP ]; then
    grep -q -E '(^| )icanon( |$)' "$work/stty" || fail "$name: the shell got a raw terminal"
    tmux -L "$server" capture-pane -p -t "$session" | grep -q "Mods Quorvista" && fail "$name: the alternate screen stayed on"
  fi
  keys "clear; fg" Enter
  wait_for "Mods Quorvista Data Manager" || fail "$name: not drawn again after fg"
  wait_for "Lecture aléatoire" || fail "$name: the screen is not whole after fg"
  keys Escape
  wait_for "prompt>" || fail "$name: Esc after fg did not end the run"
  rm -f "$work/stty"
  keys "stty -a > $work/stty" Enter
  for _ in $(seq 50); do [ -s "$work/stty" ] && break; sleep 0.1; done
  grep -q -E '(^| )icanon( |$)' "$work/stty" || fail "$name: terminal left without icanon"
}

stop_case "a stop and fg" TSTP
stop_case "a stop it cannot catch and fg" STOP
stop_case "Ctrl-Z at the menu and fg" C-z

if [ "$failures" -ne 0 ]; then exit 1; fi
echo "terminal runs: sane after Esc, Ctrl-C, SIGTERM, SIGHUP, SIGSEGV, a start-up message, plays, signals during a play and the modes a player leaves; menu, search and Esc Esc in random play at a person's pace"
