#!/usr/bin/env bash
# The terminal front-end as a person meets it, under tmux: the title screen comes up, the
# arrows move the highlight, and after Esc and after Ctrl-C the shell's terminal is sane.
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

run_case() {
  local name=$1 keys=$2 want=$3
  tmux kill-session -t "$session" 2>/dev/null
  tmux new-session -d -s "$session" -x 100 -y 30 \
    "$program $folder; echo EXIT=\$? > $work/exit; stty -a > $work/stty; sleep 30"
  wait_for "Mods Quorvista Data Manager" || { fail "$name: no title screen"; return; }
  wait_for "Lecture al" || fail "$name: no menu"
  tmux send-keys -t "$session" Down
  sleep 0.3
  tmux send-keys -t "$session" $keys
  for _ in $(seq 50); do [ -s "$work/stty" ] && break; sleep 0.1; done
  grep -q "EXIT=$want" "$work/exit" 2>/dev/null || fail "$name: exit $(cat "$work/exit" 2>/dev/null), want $want"
  grep -q -E '(^| )icanon( |$)' "$work/stty" || fail "$name: terminal left without icanon"
  grep -q -E '(^| )echo( |$)' "$work/stty" || fail "$name: terminal left without echo"
  # Normal screen again: the shell's own output is on it, the program's screen is not.
  tmux capture-pane -p -t "$session" | grep -q "Mods Quorvista" && fail "$name: alternate screen left on"
  rm -f "$work/exit" "$work/stty"
}

run_case "Esc" Escape 0
run_case "Ctrl-C" C-c 255

# A play from the result list: the player gets the terminal, then the list comes back.
play=$work/play
mkdir -p "$play/disc/MODULES/AUTHORS.A-F/ZOLVIK"
cp "$folder/VORLANDA.DAT" "$play/"
printf 'PLAYER.SH\r\n-v\r\n' > "$play/VORLANDA.CFG"
printf 'module' > "$play/disc/MODULES/AUTHORS.A-F/ZOLVIK/AERODROM.MOD"
cat > "$play/PLAYER.SH" <<PLAYER
#!/bin/sh
echo "\$@" > "$work/played"
stty -a > "$work/player-stty"
echo "the test player is playing"
sleep 1
PLAYER
chmod +x "$play/PLAYER.SH"
tmux kill-session -t "$session" 2>/dev/null
tmux new-session -d -s "$session" -x 100 -y 30 "$program --cdrom D=$play/disc $play; echo EXIT=\$? > $work/exit; sleep 30"
wait_for "Mods Quorvista Data Manager" || fail "play: no title screen"
tmux send-keys -t "$session" Enter
sleep 0.2
tmux send-keys -t "$session" a e r o Enter
wait_for "Aerodrome" || fail "play: no result list"
tmux send-keys -t "$session" Enter
wait_for "the test player is playing" || fail "play: the player did not take the terminal"
wait_for "Auteur" || fail "play: the list did not come back"
grep -q -F -- "-v $play/disc/MODULES/AUTHORS.A-F/ZOLVIK/AERODROM.MOD" "$work/played" 2>/dev/null ||
  fail "play: the player got \"$(cat "$work/played" 2>/dev/null)\""
grep -q -E '(^| )icanon( |$)' "$work/player-stty" 2>/dev/null || fail "play: the player got a raw terminal"
tmux send-keys -t "$session" Escape
sleep 0.3
tmux send-keys -t "$session" Escape
for _ in $(seq 50); do [ -s "$work/exit" ] && break; sleep 0.1; done
grep -q "EXIT=0" "$work/exit" 2>/dev/null || fail "play: exit $(cat "$work/exit" 2>/dev/null), want 0"

if [ "$failures" -ne 0 ]; then exit 1; fi
echo "terminal runs: title screen shown, terminal sane after Esc and Ctrl-C, a play and back"
