#!/usr/bin/env bash
# The DOS program under DOSBox at a fixed speed (default cycles=fixed 3000, a 386-class
# machine): the time from the Enter that starts a search without hits over the demo
# catalogue until the title screen is back. DOSBox's screen is captured (Ctrl-F5) over and
# over and compared with the host's picture of the title screen; the time printed is that of
# the first capture asked for after the title screen was back, so it may be late by up to
# one capture's round trip, which is printed too.
#   bash bench/dos_search_time.sh BUILD_FOLDER [CYCLES] [TEXT]
set -u
build=$1
cycles=${2:-3000}
text=${3:-zzqqxx}
work=$(mktemp -d)
cleanup() {
  [ -n "${dosbox_pid:-}" ] && kill "$dosbox_pid" 2>/dev/null
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

for needed in dos/QUORVIST.EXE quorvista make_demo_collection tests/compare_capture; do
  [ -x "$build/$needed" ] || { echo "no $build/$needed: a build with the tests has it"; exit 1; }
done
"$build/make_demo_collection" "$work/demo" > /dev/null || exit 1
mkdir -p "$work/c" "$work/captures"
cp "$build/dos/QUORVIST.EXE" "$work/demo/VORLANDA.DAT" "$work/c/"
printf 'PLAYER.EXE\r\n\r\n' > "$work/c/VORLANDA.CFG"
cat > "$work/dosbox.conf" <<CONF
[sdl]
output=surface
[dosbox]
captures=$work/captures
memsize=16
[cpu]
core=normal
cycles=fixed $cycles
[autoexec]
mount c $work/c
mount d $work/demo/DISC1 -t cdrom
c:
QUORVIST.EXE
exit
CONF
"$build/quorvista" --ui headless --cdrom "D=$work/demo/DISC1" --png "$work/title.png" "$work/c" > /dev/null 2>&1

. "$(dirname "$0")/../tests/scripts/x_display.sh"
start_xvfb
dosbox -conf "$work/dosbox.conf" -exit > "$work/dosbox.log" 2>&1 &
dosbox_pid=$!
wait_for_window --class dosbox || { echo "no DOSBox window"; exit 1; }

now() { date +%s%N; }
# Asks DOSBox for a capture; true when one came and shows the title screen.
title_shown() {
  rm -f "$work/captures/"*.png
  xdotool key --window "$window" ctrl+F5 2>/dev/null
  local capture=""
  for _ in $(seq 200); do
    capture=$(ls "$work/captures/"*.png 2>/dev/null | head -1)
    [ -n "$capture" ] && break
    sleep 0.01
  done
  [ -n "$capture" ] || return 1
  sleep 0.05  # the file is written in one go, but let it be closed
  "$build/tests/compare_capture" "$capture" "$work/title.png" > /dev/null
}

ready=no
for _ in $(seq 60); do
  if title_shown; then ready=yes; break; fi
  sleep 0.5
done
[ "$ready" = yes ] || { echo "the title screen never showed"; exit 1; }

xdotool key --window "$window" Return 2>/dev/null
sleep 1
xdotool type --window "$window" --delay 150 "$text" 2>/dev/null
sleep 1
start=$(now)
xdotool key --window "$window" Return 2>/dev/null
sleep 0.2
asked=$(now)
until title_shown; do
  asked=$(now)
  if [ $(( (asked - start) / 1000000000 )) -gt 120 ]; then echo "no title screen after 120 s"; exit 1; fi
done
answered=$(now)
awk -v s="$start" -v a="$asked" -v b="$answered" -v c="$cycles" -v t="$text" \
  'BEGIN { printf "DOSBox cycles=fixed %d, search for \"%s\" (no hit): %.2f s (one capture took %.2f s)\n", c, t, (a - s) / 1e9, (b - a) / 1e9 }'
