#!/usr/bin/env bash
# The terminal front-end as a person meets it, under tmux: the title screen comes up, the
# arrows move the highlight, a play from the result list hands the terminal to the player
# and takes it back; and on every way out (Esc, Ctrl-C, SIGTERM, SIGHUP, a crash signal, a
# start-up message, a player that crashes or leaves the terminal raw) the shell's terminal is
# sane again.
#   terminal_under_tmux.sh QUORVISTA SAMPLE_FOLDER
set -u
program=$1
folder=$2
session=quorvista-test-$$
work=$(mktemp -d)
trap 'tmux kill-session -t "$session" 2>/dev/null; rm -rf "$work"' EXIT
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Waits until the pane shows the text, for up to five seconds.
wait_for() {
  for _ in $(seq 50); do
    tmux capture-pane -p -t "$session" | grep -q -F -- "$1" && return 0
    sleep 0.1
  done
  return 1
}

# Starts the program in a fresh pane; its exit code and the terminal's modes afterwards are
# written down by the shell that started it.
start() {
  rm -f "$work/exit" "$work/stty" "$work/pid"
  tmux kill-session -t "$session" 2>/dev/null
  tmux new-session -d -s "$session" -x 100 -y 30 \
    "sh -c 'echo \$\$ > $work/pid; exec $program $*'; echo EXIT=\$? > $work/exit; stty -a > $work/stty; sleep 30"
}

# Checks the end: the exit code, a cooked terminal with echo, the normal screen.
check_end() {
  local name=$1 want=$2
  for _ in $(seq 50); do [ -s "$work/stty" ] && break; sleep 0.1; done
  grep -q "EXIT=$want\$" "$work/exit" 2>/dev/null || fail "$name: exit $(cat "$work/exit" 2>/dev/null), want $want"
  grep -q -E '(^| )icanon( |$)' "$work/stty" || fail "$name: terminal left without icanon"
  grep -q -E '(^| )echo( |$)' "$work/stty" || fail "$name: terminal left without echo"
  tmux capture-pane -p -t "$session" | grep -q "Mods Quorvista" && fail "$name: alternate screen left on"
}

menu_case() {
  local name=$1 want=$2
  shift 2
  start "$folder"
  wait_for "Mods Quorvista Data Manager" || { fail "$name: no title screen"; return; }
  tmux send-keys -t "$session" Down
  sleep 0.3
  "$@"
  check_end "$name" "$want"
}

keys() { tmux send-keys -t "$session" "$@"; }
signal() { kill "-$1" "$(cat "$work/pid")"; }

menu_case "Esc" 0 keys Escape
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

if [ "$failures" -ne 0 ]; then exit 1; fi
echo "terminal runs: sane after Esc, Ctrl-C, SIGTERM, SIGHUP, SIGSEGV, a start-up message and three plays"
