#!/usr/bin/env bash
# quorvista-play in a terminal, under tmux: its screen, its keys (q, Esc, Space), the end of
# the module, a stop and a continue, and the signals that end it; after each the terminal is
# sane (line mode, echo, the cursor shown) and no text of the module has driven it. Then the
# demo as a user meets it: a search, a play through the demo's own configuration, and back;
# random play, Esc to the next module, Esc Esc to its end.
#   player_under_tmux.sh QUORVISTA_PLAY QUORVISTA MAKE_DEMO_COLLECTION
set -u
# Every play here goes to SDL's dummy driver, so that the runs are the same on a machine with
# a sound device and without.
player=$1
program=$2
make_demo=$3
session=quorvista-player-test-$$
work=$(mktemp -d)
trap 'tmux kill-session -t "$session" 2>/dev/null; rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

"$make_demo" "$work/demo" > /dev/null || { echo "FAIL: no demo collection"; exit 1; }
module=$work/demo/DISC1/MODULES/AUTHORS.A-F/ZOLVIK/AERODROM.MOD
# The same module with a title that would retitle the terminal, were it printed raw.
hostile=$work/hostile.mod
cp "$module" "$hostile"
printf '\033]2;pwned\007\033[?25l' | dd of="$hostile" bs=1 conv=notrunc status=none

screen() { tmux capture-pane -p -t "$session"; }
wait_for() {
  for _ in $(seq 100); do screen | grep -q -F -- "$1" && return 0; sleep 0.1; done
  return 1
}
keys() { tmux send-keys -t "$session" "$@"; }

# The player in a fresh pane; the shell writes down its exit code, the terminal's modes and
# the first key left waiting for it (a Ctrl-C is the player's alone, as under the system).
start() {
  rm -f "$work/exit" "$work/stty" "$work/pid" "$work/left"
  tmux kill-session -t "$session" 2>/dev/null
  tmux new-session -d -s "$session" -x 100 -y 30 \
    "trap : INT; sh -c 'echo \$\$ > $work/pid; exec env SDL_AUDIODRIVER=dummy $player $1'; echo EXIT=\$? > $work/exit; stty -a > $work/stty;
     stty -icanon min 0 time 3; head -c 1 | od -An -tx1 > $work/left; stty sane; sleep 30"
  wait_for "Esc or q: back" || fail "$1: no player screen"
}

check_end() {
  local name=$1 want=$2
  for _ in $(seq 150); do [ -s "$work/stty" ] && break; sleep 0.1; done
  grep -q "EXIT=$want\$" "$work/exit" 2>/dev/null || fail "$name: exit $(cat "$work/exit" 2>/dev/null), want $want"
  grep -q -E '(^| )icanon( |$)' "$work/stty" || fail "$name: terminal left without icanon"
  grep -q -E '(^| )echo( |$)' "$work/stty" || fail "$name: terminal left without echo"
  [ "$(tmux display -p -t "$session" '#{cursor_flag}')" = 1 ] || fail "$name: cursor left hidden"
}

end_case() {
  local name=$1 want=$2
  shift 2
  start "$module"
  "$@"
  check_end "$name" "$want"
}
signal() { kill "-$1" "$(cat "$work/pid")"; }

end_case "q" 0 keys q
end_case "Esc" 0 keys Escape
end_case "SIGTERM" 143 signal TERM
end_case "SIGHUP" 129 signal HUP
end_case "Ctrl-C" 130 keys C-c

# Esc Esc: the first ends the module, the second waits for the system (random play ends).
start "$module"
keys Escape Escape
check_end "Esc Esc" 0
for _ in $(seq 30); do [ -s "$work/left" ] && break; sleep 0.1; done
grep -q 1b "$work/left" || fail "Esc Esc: the second Esc was not left waiting ($(cat "$work/left"))"

# The screen: module, title, samples, length, progress, keys and four meters; Space pauses
# (the time stands still) and goes on; then the module plays to its end.
start "$module"
shown=$(screen)
for text in "Title:   Aerodrome" "Samples:  1 square lead" "2 round bass" "Length:  0:07" \
            "Esc Esc ends random play" "  1 [" "  4 [" "No audio device"; do
  grep -q -F -- "$text" <<< "$shown" || fail "screen: no \"$text\" in: $shown"
done
[ "$(grep -c "No audio device" <<< "$shown")" = 1 ] || fail "screen: the missing device said more than once"
keys Space
wait_for "paused" || fail "Space: not paused"
sleep 0.3
before=$(screen | grep -o '[0-9]:[0-9][0-9] / 0:07')
sleep 1.5
after=$(screen | grep -o '[0-9]:[0-9][0-9] / 0:07')
[ -n "$before" ] && [ "$before" = "$after" ] || fail "Space: the time went on while paused, or was not shown ($before, then $after)"
keys Space
for _ in $(seq 50); do screen | grep -q paused || break; sleep 0.1; done
screen | grep -q paused && fail "Space again: still paused"
wait_for "0:07 / 0:07" || fail "the progress line did not reach the end"
check_end "the module's end" 0

# Ctrl-Z under a shell with job control gives the terminal back; fg takes it again and the
# keys work.
rm -f "$work/exit" "$work/stty" "$work/stopped"
tmux kill-session -t "$session" 2>/dev/null
tmux new-session -d -s "$session" -x 100 -y 30 \
  "bash -c 'set -m; SDL_AUDIODRIVER=dummy $player $module; stty -a > $work/stopped; fg; echo EXIT=\$? > $work/exit; stty -a > $work/stty'; sleep 30"
wait_for "Esc or q: back" || fail "stop: no player screen"
keys C-z
for _ in $(seq 50); do [ -s "$work/stopped" ] && break; sleep 0.1; done
grep -q -E '(^| )icanon( |$)' "$work/stopped" 2>/dev/null || fail "stop: terminal not given back"
sleep 0.5
keys q
check_end "stop and continue" 0

# A title made of escape sequences is shown as text.
start "$hostile"
keys q
check_end "hostile title" 0
[ "$(tmux display -p -t "$session" '#{pane_title}')" != pwned ] || fail "hostile title: the terminal was retitled"
screen | grep -q -F "Title:   ?]2;pwned??[?25l" || fail "hostile title: not shown as text: $(screen)"

# The demo, as a user runs it: search "aero", play the hit, q, back to the list, Esc Esc.
rm -f "$work/exit" "$work/stty"
tmux kill-session -t "$session" 2>/dev/null
tmux new-session -d -s "$session" -x 100 -y 30 \
  "SDL_AUDIODRIVER=dummy $program --demo $work/made-by-demo; echo EXIT=\$? > $work/exit; stty -a > $work/stty; sleep 30"
wait_for "Mods Quorvista Data Manager" || fail "demo: no title screen"
keys Enter
sleep 0.2
keys a e r o Enter
wait_for "Aerodrome" || fail "demo: no result list"
keys Enter
wait_for "Esc or q: back" || fail "demo: quorvista-play did not play: $(screen)"
screen | grep -q -F "Title:   Aerodrome" || fail "demo: not the module chosen"
keys q
wait_for "Auteur" || fail "demo: the list did not come back"
keys Escape
wait_for "Lecture al" || fail "demo: no main menu after the list"
# Random play: one Esc ends the module and the next one plays; Esc Esc ends the random play.
# (The normal screen still shows the play before, so the players are told apart by process.)
demo_player() { pgrep -f -- "quorvista-play $work/made-by-demo/" | head -1; }
# Waits for a player other than the one given, with the terminal taken (line mode off).
wait_for_player() {
  local tty pid
  tty=$(tmux display -p -t "$session" '#{pane_tty}')
  for _ in $(seq 100); do
    pid=$(demo_player)
    if [ -n "$pid" ] && [ "$pid" != "$1" ] && stty -a < "$tty" | grep -q -- '-icanon'; then echo "$pid"; return 0; fi
    sleep 0.1
  done
  return 1
}
keys Down Enter
first=$(wait_for_player none) || fail "random play: no module played: $(screen)"
keys Escape
wait_for_player "$first" > /dev/null || fail "random play: Esc did not go on to the next module"
keys Escape Escape
wait_for "Lecture al" || fail "random play: Esc Esc did not end it: $(screen)"
sleep 0.5
[ -z "$(demo_player)" ] || fail "random play: a player still plays after Esc Esc"
keys Escape
check_end "demo" 0

if [ "$failures" -ne 0 ]; then exit 1; fi
echo "player runs: q, Esc, Esc Esc, SIGTERM, SIGHUP, Ctrl-C, pause, the end, stop and continue, a hostile title, the demo with a play and random play"
