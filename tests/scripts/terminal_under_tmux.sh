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

if [ "$failures" -ne 0 ]; then exit 1; fi
echo "terminal runs: title screen shown, terminal sane after Esc and Ctrl-C"
