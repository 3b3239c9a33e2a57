# Shared by the tests that run the program in its window under Xvfb: sourced, not run. Before
# sourcing, set program (the quorvista to run) and, to see pictures, shot_tool (window_shot).
# Sets work, a folder of the test's own, removed at the end; the program's settings live in
# it (a HOME and XDG_CONFIG_HOME of its own), so that a test neither reads nor writes those of
# whoever runs it, nor does the window manager it starts.
# The test starts its own display (start_xvfb), of the size it needs.
work=$(mktemp -d)
. "$(dirname "${BASH_SOURCE[0]}")/x_display.sh"
# Esc let go, should a test end while it holds it down; not once its display has been
# killed, since another test's may have taken its number.
trap '[ -n "${xvfb_pid:-}" ] && kill -0 "$xvfb_pid" 2>/dev/null && xdotool keyup Escape 2>/dev/null
  stop_window_and_xvfb; rm -rf "$work"' EXIT
# SDL's video and D-Bus libraries keep memory to the end; under LeakSanitizer that is theirs.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
export HOME=$work/home XDG_CONFIG_HOME=$work/config
mkdir -p "$HOME"
failures=0

fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
# What the last run wrote, for a failure's message.
said() { cat "$work/out" "$work/err" 2>/dev/null; }

# Ends the test: exit code 1 after a failure, else the summary given.
finish() {
  [ "$failures" -eq 0 ] || exit 1
  echo "$1"
}

# Waits up to ten seconds for the file to be written.
wait_file() {
  for _ in $(seq 100); do
    [ -s "$1" ] && return 0
    sleep 0.1
  done
  return 1
}

# A program folder $work/NAME of the demo's catalogue (made in $work/demo before) whose
# PLAYER.SH is the shell lines given.
program_folder() {
  mkdir -p "$work/$1"
  cp "$work/demo/VORLANDA.DAT" "$work/$1/"
  printf 'PLAYER.SH\r\n\r\n' > "$work/$1/VORLANDA.CFG"
  printf '%s\n' "#!/bin/sh" "$2" > "$work/$1/PLAYER.SH"
  chmod +x "$work/$1/PLAYER.SH"
}

# Runs the command in the background, its output in $work/out and $work/err, its exit code
# in $work/exit once it has ended; runner is the subshell that waits for it.
start_program() {
  rm -f "$work/exit" "$work/out" "$work/err"
  ( "$@" > "$work/out" 2> "$work/err"
    echo "$?" > "$work/exit" ) &
  runner=$!
}

# Waits up to $1 seconds for the run to end; sets code, its exit code (empty if it has not).
wait_exit() {
  for _ in $(seq $(($1 * 10))); do
    [ -s "$work/exit" ] && break
    sleep 0.1
  done
  code=$(cat "$work/exit" 2>/dev/null)
}

# Keys are typed once the window shows a picture, as a person would type them, not a set
# time after it was found: SDL shows the window, hides it and shows it again before it draws.
# Sets window, and keeps its screenshot in $work/shot.xwd. With shot_tool, the picture is
# one it finds in the shot; without, the window's foot is not all black.
wait_for_picture() {
  for _ in $(seq 300); do
    window=$(xdotool search --onlyvisible --name Quorvista 2>/dev/null | tail -1)
    if [ -n "$window" ] && xwd -silent -id "$window" > "$work/shot.xwd" 2>/dev/null; then
      if [ -n "${shot_tool:-}" ]; then
        "$shot_tool" picture "$work/shot.xwd" "$work/shot.png" 2>/dev/null && return 0
      else
        [ "$(tail -c 100000 "$work/shot.xwd" | tr -d '\0' | wc -c)" -gt 0 ] && return 0
      fi
    fi
    sleep 0.1
  done
  return 1
}

# Runs the program in its window with the options given after the case's name, until the
# window shows a picture; else fails, with what the program said.
start_window() {
  local name=$1
  shift
  start_program "$program" --ui window "$@"
  wait_for_picture || { fail "$name: no window: $(said)"; return 1; }
}

# Waits up to ten seconds for the window to show the picture $2 (same) or another one
# (other): shows same|other PICTURE.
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

# Esc at the main menu quits; Xvfb is told to let go of Esc, should the window have gone
# before xdotool did: the next window, given the focus, would take it as typed.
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
