# Shared by the tests that run a program in a tmux pane: sourced, not run. Before sourcing,
# set test_name (one word). Sets work (a folder of the test's own, removed at the end), a
# tmux server of the test's own (another test's on the default one may end while we use it)
# and session, the pane the program runs in.
work=$(mktemp -d)
server=quorvista-$test_name-$$
session=run
failures=0
in_tmux() { command tmux -L "$server" "$@"; }
trap 'in_tmux kill-server 2>/dev/null; rm -rf "$work"' EXIT
# A session that lives as long as the test, so that the server does not exit (and refuse the
# next session while it does) each time a test's session ends.
in_tmux new-session -d -s keeper "sleep 100000"

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
screen() { in_tmux capture-pane -p -J -t "$session"; }
keys() { in_tmux send-keys -t "$session" "$@"; }
signal() { kill "-$1" "$(cat "$work/pid")"; }

# Runs the command until it succeeds, for up to twenty seconds: a sanitizer build on a loaded
# machine is slow to its title screen.
wait_until() {
  for _ in $(seq 200); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}
shows() { screen | grep -q -F -- "$1"; }
shows_not() { ! shows "$1"; }
wait_for() { wait_until shows "$1"; }
wait_gone() { wait_until shows_not "$1"; }
wait_file() { wait_until test -s "$1"; }

# Sends the keys and waits until the screen, colours included, is no longer what it was.
screen_is_not() { [ "$(in_tmux capture-pane -e -p -t "$session")" != "$1" ]; }
keys_seen() {
  local before
  before=$(in_tmux capture-pane -e -p -t "$session")
  keys "$@"
  wait_until screen_is_not "$before"
}

# Runs the shell command in a fresh pane of WIDTH x HEIGHT (default 100 x 30), by a shell that
# writes down its pid ($work/pid); afterwards the pane's shell writes down the exit code
# ($work/exit) and the terminal's modes ($work/stty), runs $after_run, and says "the run
# ended" on the screen, behind all the program wrote there.
start_pane() {
  rm -f "$work/exit" "$work/stty" "$work/pid"
  in_tmux kill-session -t "$session" 2>/dev/null
  in_tmux new-session -d -s "$session" -x "${2:-100}" -y "${3:-30}" \
    "${before_run:-} sh -c 'echo \$\$ > $work/pid; exec $1'; echo EXIT=\$? > $work/exit; stty -a > $work/stty;
     echo the run ended; ${after_run:-} sleep 30"
}

# Checks the end of the run: the exit code, a cooked terminal with echo. False when the run
# did not end.
check_end() {
  local name=$1 want=$2
  wait_for "the run ended" || { fail "$name: the run did not end"; return 1; }
  grep -q "EXIT=$want\$" "$work/exit" 2>/dev/null || fail "$name: exit $(cat "$work/exit" 2>/dev/null), want $want"
  grep -q -E '(^| )icanon( |$)' "$work/stty" || fail "$name: terminal left without icanon"
  grep -q -E '(^| )echo( |$)' "$work/stty" || fail "$name: terminal left without echo"
}

# Ends the test: exit code 1 after a failure, else the summary given.
finish() {
  [ "$failures" -eq 0 ] || exit 1
  echo "$1"
}
