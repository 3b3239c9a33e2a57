# Shared by the benchmarks that time --check: sourced, not run.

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
