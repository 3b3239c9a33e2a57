#!/usr/bin/env bash
# Faults and signals over a run in a terminal, as an unlucky user meets them, a module played
# from a disc image each time. Each case checks what is left afterwards: the player's process
# group, the private folder of copies, the terminal's modes, and the exit code.
#   lifecycle_under_tmux.sh QUORVISTA SAMPLE_FOLDER
set -u
program=$1
folder=$2
test_name=lifecycle
. "$(dirname "$0")/tmux_session.sh"

. "$(dirname "$0")/one_module_disc.sh"
make_one_module_disc "$folder" -v

# Starts the program in a fresh pane.
start() {
  rm -f "$work/group" "$work/child" "$work/copy"
  start_pane "env XDG_RUNTIME_DIR=$runtime $program --cdrom D=$work/disc.iso $play"
}

start_play() {
  start
  wait_for "Mods Quorvista Data Manager" || return 1
  keys Enter
  wait_for "de recherche (2" || return 1
  keys a e r o Enter
  wait_for "Aerodrome" || return 1
  keys Enter
}

# Back from the result list to the menu, and Esc there.
list_to_end() {
  keys Escape
  wait_for "Lecture al" || fail "$1: Esc did not leave the list"
  keys Escape
}

# The player: says its process group, where its module is, and what it starts, then acts.
player() {
  cat > "$play/PLAYER.SH" <<PLAYER
#!/bin/sh
echo \$\$ > "$work/group"
echo "\$2" > "$work/copy"
$1
echo "the test player is playing"
$2
PLAYER
  chmod +x "$play/PLAYER.SH"
}

# Nothing of the player's group is left, within the seconds given.
check_group_gone() {
  local name=$1 seconds=$2 group
  group=$(cat "$work/group" 2>/dev/null)
  [ -n "$group" ] || { fail "$name: the player never ran"; return; }
  for _ in $(seq $((seconds * 10))); do pgrep -g "$group" > /dev/null || return 0; sleep 0.1; done
  fail "$name: left running: $(pgrep -g "$group" -a | tr '\n' ';')"
  pkill -KILL -g "$group"
}

check_no_copies() {
  local name=$1
  [ -z "$(ls -A "$runtime")" ] || fail "$name: left in the runtime folder: $(ls -A "$runtime")"
}

signal_case() {
  local name=$1 signal_name=$2 want=$3
  player "" "sleep 3$$; sleep 1000"
  start_play || { fail "$name: no play"; return; }
  wait_for "the test player is playing" || { fail "$name: the player did not start"; return; }
  [ -s "$(cat "$work/copy")" ] || fail "$name: the player has no copy of its module"
  kill "-$signal_name" "$(cat "$work/pid")"
  check_end "$name" "$want"
  check_group_gone "$name" 1
  check_no_copies "$name"
}

# The terminal front-end ends by the signal itself, as every front-end does (an exit code of
# 128 plus the number would look the same to the shell): perl says how its child ended.
cat > "$work/how.pl" <<'PERL'
my $written = shift @ARGV;
my $child = fork;
if ($child == 0) { exec @ARGV or exit 127; }
open my $pid, '>', "$written.pid"; print $pid $child; close $pid;
waitpid $child, 0;
open my $how, '>', "$written.how"; print $how 'signal ', $? & 127, ' code ', $? >> 8; close $how;
PERL
for signal_name in TERM HUP QUIT; do
  rm -f "$work/run.how" "$work/run.pid"
  in_tmux kill-session -t "$session" 2>/dev/null
  in_tmux new-session -d -s "$session" -x 100 -y 30 \
    "perl $work/how.pl $work/run $program $play; sleep 30"
  wait_for "Mods Quorvista Data Manager" || { fail "ended by SIG$signal_name: no title screen"; continue; }
  kill "-$signal_name" "$(cat "$work/run.pid")"
  wait_file "$work/run.how"
  want="signal $(kill -l "$signal_name") code 0"
  [ "$(cat "$work/run.how" 2>/dev/null)" = "$want" ] ||
    fail "ended by SIG$signal_name: $(cat "$work/run.how" 2>/dev/null), want $want"
done

signal_case "SIGTERM during a play" TERM 143
signal_case "SIGQUIT during a play" QUIT 131

# Killed outright, nothing of ours runs to clean up: the player ends with us all the same,
# and the next run's first copy sweeps the private folder away.
player "" "exec sleep 3$$"
start_play || fail "SIGKILL during a play: no play"
wait_for "the test player is playing" || fail "SIGKILL during a play: the player did not start"
kill -KILL "$(cat "$work/pid")"
check_group_gone "SIGKILL during a play" 2
[ -n "$(ls -A "$runtime")" ] || fail "SIGKILL during a play: no folder to sweep (the test cannot tell)"
player "" ""
start_play || fail "the run after SIGKILL: no play"
wait_for "Auteur" || fail "the run after SIGKILL: the list did not come back"
list_to_end "the run after SIGKILL"
check_end "the run after SIGKILL" 0
check_no_copies "the run after SIGKILL"

# Killed outright, whatever it was doing: the watchdog ends the player's whole group (a script
# that did not exec its player, one that left the terminal raw) and gives the terminal back.
# The shell that started us looks at once; the terminal is looked at until it is sane.
pane_terminal_sane() {
  local tty
  tty=$(in_tmux display -p -t "$session" '#{pane_tty}')
  for _ in $(seq 50); do
    stty -a -F "$tty" | grep -q -E '(^| )icanon( |$)' && stty -a -F "$tty" | grep -q -E '(^| )echo( |$)' && return 0
    sleep 0.1
  done
  return 1
}
kill_case() {
  local name=$1 line=$2
  if [ -n "$line" ]; then
    player "" "$line"
    start_play || { fail "$name: no play"; return; }
    wait_for "the test player is playing" || { fail "$name: the player did not start"; return; }
  else
    start
    wait_for "Mods Quorvista Data Manager" || { fail "$name: no title screen"; return; }
  fi
  kill -KILL "$(cat "$work/pid")"
  [ -z "$line" ] || check_group_gone "$name" 2
  pane_terminal_sane || fail "$name: the terminal was left raw"
  for _ in $(seq 50); do [ -s "$work/exit" ] && break; sleep 0.1; done
  grep -q "EXIT=137" "$work/exit" 2>/dev/null || fail "$name: exit $(cat "$work/exit" 2>/dev/null), want 137"
  in_tmux capture-pane -p -t "$session" | grep -q "Mods Quorvista" && fail "$name: our screen was left up"
}
kill_case "SIGKILL at the title screen" ""
kill_case "SIGKILL during a script that did not exec its player" "sleep 1000"
kill_case "SIGKILL during a player that made the terminal raw" "stty raw -echo; sleep 1000"

# Without a terminal the watchdog starts with the first player: killed outright during the
# play, the headless program leaves nothing of the player's group either.
player "" "sleep 1000"
rm -f "$work/group"
env XDG_RUNTIME_DIR="$runtime" "$program" --ui headless --cdrom "D=$work/disc.iso" --keys '\raero\r\r' "$play" \
  > /dev/null 2>&1 &
headless=$!
wait_file "$work/group" || fail "SIGKILL during a headless play: the player never ran"
kill -KILL "$headless"
wait "$headless" 2> /dev/null
check_group_gone "SIGKILL during a headless play" 2

# A player that leaves a child running in the background: the child goes with the play.
player "sleep 1000 &
echo \$! > $work/child" ""
start_play || fail "a background child: no play"
# The list shows before the play as after it: the player's own word first.
wait_file "$work/child" || fail "a background child: the player never ran"
wait_for "Auteur" || fail "a background child: the list did not come back"
child=$(cat "$work/child" 2>/dev/null)
child_gone() { ! kill -0 "$child" 2> /dev/null; }
wait_until child_gone
kill -0 "$child" 2> /dev/null && { fail "a background child: it outlived the play"; kill -KILL "$child"; }
[ -z "$(find "$runtime" -type f)" ] || fail "a background child: the copy outlived the play"
list_to_end "a background child"
check_end "a background child" 0
check_no_copies "a background child"

# A player that ignores the polite signal after the play is ended by force, in two seconds.
player "( trap '' TERM; exec sleep 1000 ) &
echo \$! > $work/child" ""
start_play || fail "a stubborn background child: no play"
wait_file "$work/child" || fail "a stubborn background child: the player never ran"
wait_for "Auteur" || fail "a stubborn background child: the list did not come back"
check_group_gone "a stubborn background child" 3
list_to_end "a stubborn background child"
check_end "a stubborn background child" 0

finish "lifecycle runs: the end by SIGTERM, SIGHUP, SIGQUIT itself; SIGTERM and SIGQUIT during a play, SIGKILL during a play and the run after, SIGKILL during a headless play, a background child, one that ignores SIGTERM"
