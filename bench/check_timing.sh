# Shared by the benchmarks that time --check: sourced, not run.

# The start of those over disc images: build, the build folder $1 (default build), and work,
# a folder of their own removed at the end. Without genisoimage it says so and exits.
start_with_images() {
  build=$(cd "${1:-build}" && pwd)
  command -v genisoimage > /dev/null || { echo "needs genisoimage" >&2; exit 2; }
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
}

# A player that does nothing, as the program folder FOLDER's VORLANDA.CFG and PLAYER.SH.
quiet_player() {
  printf 'PLAYER.SH\r\n\r\n' > "$1/VORLANDA.CFG"
  printf '#!/bin/sh\nexit 0\n' > "$1/PLAYER.SH"
  chmod +x "$1/PLAYER.SH"
}

# Microseconds one run of the command takes, its output thrown away.
elapsed() {
  local start=$EPOCHREALTIME
  "$@" > /dev/null 2>&1 || true
  local end=$EPOCHREALTIME
  echo $(( (${end/./} - ${start/./}) ))
}

# The median of the $runs numbers on standard input.
median() { sort -n | sed -n "$(( (runs + 1) / 2 ))p"; }
