# Shared by the tests that need an X display: sourced, not run.

# Starts Xvfb on a display number no other server holds (Xvfb picks it and says which) and
# points DISPLAY at it; xvfb_pid is its process.
start_xvfb() {
  local number_file
  number_file=$(mktemp)
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3> "$number_file" > /dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 100); do [ -s "$number_file" ] && break; sleep 0.05; done
  export DISPLAY=":$(tr -d '\n' < "$number_file")"
  rm -f "$number_file"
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
