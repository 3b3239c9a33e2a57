#!/usr/bin/env bash
# The DOS program under DOSBox at a fixed speed (default cycles=fixed 3000, a 386-class
# machine): for each text of a table, the time from the Enter that starts a search without
# hits over the demo catalogue until the title screen is back, one row a text, all in one
# DOSBox session. Once DOSBox's capture (Ctrl-F5) of its screen is the host's picture of the
# title screen, its window is grabbed (xwd) as the title's picture; after the Enter the
# window is grabbed over and over until it shows the title again. A capture would stop
# DOSBox while it writes the file; a grab of the window does not. The time printed is that
# of the grab that showed the title, late by at most one grab, whose time is printed too.
# CP437 letters are typed as Alt and their code on the keypad.
#   bash bench/dos_search_time.sh BUILD_FOLDER [CYCLES] [TEXT...]
# CYCLES is a whole number of instructions a millisecond, as DOSBox's "cycles=fixed" takes it.
set -u
build=$1
cycles=${2:-3000}
shift $(($# < 2 ? $# : 2))
texts=("$@")
[ ${#texts[@]} -gt 0 ] || texts=(zzqqxx ' qzx' '  zq' eqzx aqzx '\x82\x8a\x90' 'e e e' 'oe  ' dome qj)
# DOSBox takes a fixed count from 1 to 2,000,000 and falls back to 3000 for anything else.
if ! [[ $cycles =~ ^[1-9][0-9]{0,6}$ ]] || [ "$cycles" -gt 2000000 ]; then
  echo "cycles must be a whole number from 1 to 2000000 (DOSBox's cycles=fixed), not \"$cycles\"" >&2
  exit 2
fi
work=$(mktemp -d)
cleanup() {
  [ -n "${dosbox_pid:-}" ] && kill "$dosbox_pid" 2>/dev/null
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT

command -v xwd > /dev/null || { echo "no xwd: bash tools/install-dependencies.sh --tests"; exit 1; }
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
start_xvfb || exit 1
dosbox -conf "$work/dosbox.conf" -exit > "$work/dosbox.log" 2>&1 &
dosbox_pid=$!
wait_for_window --class dosbox || { echo "no DOSBox window"; exit 1; }

now() { echo "${EPOCHREALTIME/./}"; }  # microseconds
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

# Types the text as a key script writes it: \xHH as Alt and the code's decimal digits on the
# keypad, every other character as itself.
type_text() {
  local text=$1
  while [ -n "$text" ]; do
    if [[ $text == \\x* ]]; then
      local code=$((16#${text:2:2}))
      xdotool keydown --window "$window" Alt_L 2>/dev/null
      for digit in $(grep -o . <<< "$code"); do xdotool key --window "$window" "KP_$digit" 2>/dev/null; done
      xdotool keyup --window "$window" Alt_L 2>/dev/null
      text=${text:4}
    else
      local character=${text:0:1}
      [ "$character" = " " ] && character=space
      xdotool key --window "$window" "$character" 2>/dev/null
      text=${text:1}
    fi
    sleep 0.15
  done
}

grab() { xwd -silent -id "$window" | md5sum; }

ready=no
for _ in $(seq 60); do
  if title_shown; then ready=yes; break; fi
  sleep 0.5
done
[ "$ready" = yes ] || { echo "the title screen never showed"; exit 1; }
sleep 0.5
title=$(grab)

for text in "${texts[@]}"; do
  xdotool key --window "$window" Return 2>/dev/null
  sleep 1
  type_text "$text"
  sleep 1
  start=$(now)
  xdotool key --window "$window" Return 2>/dev/null
  asked=$(now)
  until [ "$(grab)" = "$title" ]; do
    asked=$(now)
    if [ $(( (asked - start) / 1000000 )) -gt 120 ]; then echo "no title screen after 120 s"; exit 1; fi
  done
  answered=$(now)
  TEXT=$text awk -v s="$start" -v a="$asked" -v b="$answered" -v c="$cycles" \
    'BEGIN { printf "DOSBox cycles=fixed %d, search for %-16s (no hit): %.2f s (one grab took %.3f s)\n", c, "\"" ENVIRON["TEXT"] "\"", (a - s) / 1e6, (b - a) / 1e6 }'
done
