# Shared by the tests that need an X display: sourced, not run.

# Starts Xvfb on the display number given and points DISPLAY at it; xvfb_pid is its process.
start_xvfb() {
  Xvfb ":$1" -screen 0 1024x768x24 -nolisten tcp > /dev/null 2>&1 &
  xvfb_pid=$!
  export DISPLAY=":$1"
  for _ in $(seq 50); do [ -e "/tmp/.X11-unix/X$1" ] && break; sleep 0.1; done
}

# Waits up to ten seconds for a window found by the xdotool search words; sets window.
wait_for_window() {
  window=""
  for _ in $(seq 100); do
    window=$(xdotool search "$@" 2>/dev/null | head -1)
    [ -n "$window" ] && return 0
    sleep 0.1
  done
  return 1
}
