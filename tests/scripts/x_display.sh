# Shared by the tests that need an X display: sourced, not run.

# Starts Xvfb on a display number no other server holds (Xvfb picks it and says which) and
# points DISPLAY at it; xvfb_pid is its process. The display counts as there once a client
# has been served on it. On a loaded machine it may take a while, or fail once: up to ten
# seconds, three times; then it says so and fails. -noreset: by default the server resets
# when its last client leaves (here, the probe) and drops a client that connects meanwhile,
# so DOSBox or the program, started just after the probe, would sometimes find no display.
# The screen is 1024x768 unless given as WIDTHxHEIGHT.
start_xvfb() {
  local number_file screen=${1:-1024x768}
  number_file=$(mktemp)
  for _ in 1 2 3; do
    : > "$number_file"
    Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp -noreset 3> "$number_file" > /dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 200); do
      [ -s "$number_file" ] && break
      kill -0 "$xvfb_pid" 2>/dev/null || break
      sleep 0.05
    done
    if [ -s "$number_file" ]; then
      export DISPLAY=":$(tr -d '\n' < "$number_file")"
      for _ in $(seq 100); do
        if xdotool getdisplaygeometry > /dev/null 2>&1; then
          rm -f "$number_file"
          return 0
        fi
        kill -0 "$xvfb_pid" 2>/dev/null || break
        sleep 0.05
      done
    fi
    kill "$xvfb_pid" 2>/dev/null
  done
  rm -f "$number_file"
  echo "no Xvfb display could be started" >&2
  return 1
}

# A window manager on the display (openbox), as a desktop has one: full screen and the focus
# are its to give. wm_pid is its process; it counts as there once it says so on the root window.
start_window_manager() {
  openbox > /dev/null 2>&1 &
  wm_pid=$!
  for _ in $(seq 200); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && return 0
    kill -0 "$wm_pid" 2>/dev/null || break
    sleep 0.05
  done
  echo "no window manager could be started" >&2
  return 1
}

# For a test's exit: the children of the subshell $runner (the program in its window) go
# before their display, since one left behind would keep the test's output open, so that the
# run never ends; then Xvfb.
stop_window_and_xvfb() {
  [ -n "${runner:-}" ] && pkill -KILL -P "$runner" 2>/dev/null
  [ -n "${wm_pid:-}" ] && kill "$wm_pid" 2>/dev/null
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null
}

# Waits up to thirty seconds (a loaded machine starts DOSBox slowly) for a window found by
# the xdotool search words; sets window.
wait_for_window() {
  window=""
  for _ in $(seq 300); do
    window=$(xdotool search "$@" 2>/dev/null | head -1)
    [ -n "$window" ] && return 0
    sleep 0.1
  done
  return 1
}
