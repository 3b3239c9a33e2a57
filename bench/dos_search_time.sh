#!/usr/bin/env bash
# The DOS program under DOSBox at a fixed speed (default cycles=fixed 3000, a 386-class
# machine): for each text, the time from the Enter that starts a search without hits until
# the title screen is back, on the demo catalogue and on catalogues of its layout whose letters
# and digits are drawn from q and z, and from qjxz19 (bench/few_letters.py), and on the demo
# catalogue whose lines after its first 4 KB mislead a search for "qxjwvzkb" chosen from
# those (bench/misleading_sample.py), one DOSBox session a catalogue. The texts are those
# given, or a table of ordinary ones; each catalogue adds the three that bench/worst_texts.py
# finds hardest for the search on it. ROUNDS rounds (default 11) go through the texts in
# turn; each row gives a text's median and its least and most.
# Once DOSBox's capture (Ctrl-F5) of its screen is the host's picture of the title screen,
# its window is grabbed (xwd) as the title's picture; after the Enter the window is grabbed
# over and over until it shows the title again. A capture would stop DOSBox while it writes
# the file; a grab of the window does not. A time is late by at most one grab. Texts are
# written as the program's key scripts take them (\xHH a CP437 code, typed as Alt and its
# code on the keypad; \\ a backslash).
#   bash bench/dos_search_time.sh BUILD_FOLDER [CYCLES [ROUNDS [TEXT...]]]
# CYCLES is a whole number of instructions a millisecond, as DOSBox's "cycles=fixed" takes it.
set -u
build=$1
cycles=${2:-3000}
rounds=${3:-11}
shift $(($# < 3 ? $# : 3))
here=$(cd "$(dirname "$0")" && pwd)
ordinary=("$@")
[ ${#ordinary[@]} -gt 0 ] || ordinary=(zzqqxx ' qzx' '  zq' eqzx aqzx '\x82\x8a\x90' 'e e e' 'oe  ' dome qj 'e  e'
  '   u' 'a ' 'mod e' .mode moe 'mod    e' qzqzqzqx qjqjqjqx 'q-z*.1' qxjwvzkb)
# DOSBox takes a fixed count from 1 to 2,000,000 and falls back to 3000 for anything else.
if ! [[ $cycles =~ ^[1-9][0-9]{0,6}$ ]] || [ "$cycles" -gt 2000000 ]; then
  echo "cycles must be a whole number from 1 to 2000000 (DOSBox's cycles=fixed), not \"$cycles\"" >&2
  exit 2
fi
work=$(mktemp -d)
cleanup() {
  [ -n "${dosbox_pid:-}" ] && kill "$dosbox_pid" 2>/dev/null
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null
  dosbox_pid=""
  rm -rf "$work"
}
trap cleanup EXIT

command -v xwd > /dev/null || { echo "no xwd: bash tools/install-dependencies.sh --tests"; exit 1; }
for needed in dos/QUORVIST.EXE quorvista make_demo_collection tests/compare_capture; do
  [ -x "$build/$needed" ] || { echo "no $build/$needed: a build with the tests has it"; exit 1; }
done
"$build/make_demo_collection" "$work/demo" > /dev/null || exit 1
python3 "$here/few_letters.py" "$work/demo/VORLANDA.DAT" qz 1 > "$work/qz.dat"
python3 "$here/few_letters.py" "$work/demo/VORLANDA.DAT" qjxz19 2 > "$work/qjxz19.dat"
python3 "$here/misleading_sample.py" "$work/demo/VORLANDA.DAT" qxjwvzkb > "$work/misled.dat"
cp "$work/demo/VORLANDA.DAT" "$work/demo.dat"
mkdir -p "$work/c" "$work/captures"
cp "$build/dos/QUORVIST.EXE" "$work/c/"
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
cp "$work/demo.dat" "$work/c/VORLANDA.DAT"
"$build/quorvista" --ui headless --cdrom "D=$work/demo/DISC1" --png "$work/title.png" "$work/c" > /dev/null 2>&1

. "$(dirname "$0")/../tests/scripts/x_display.sh"
start_xvfb || exit 1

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

# The X key name of a printable character.
key_of() {
  case $1 in
    ' ') echo space ;; '.') echo period ;; '-') echo minus ;; '*') echo asterisk ;; '\') echo backslash ;;
    '/') echo slash ;; ',') echo comma ;; ';') echo semicolon ;; ':') echo colon ;; "'") echo apostrophe ;;
    '"') echo quotedbl ;; '!') echo exclam ;; '#') echo numbersign ;; '$') echo dollar ;; '%') echo percent ;;
    '&') echo ampersand ;; '(') echo parenleft ;; ')') echo parenright ;; '+') echo plus ;; '=') echo equal ;;
    '?') echo question ;; '@') echo at ;; '[') echo bracketleft ;; ']') echo bracketright ;;
    '^') echo asciicircum ;; '_') echo underscore ;; '`') echo grave ;; '{') echo braceleft ;; '|') echo bar ;;
    '}') echo braceright ;; '~') echo asciitilde ;; '<') echo less ;; '>') echo greater ;; *) echo "$1" ;;
  esac
}

# Types the text as a key script writes it: \xHH as Alt and the code's decimal digits on the
# keypad, \\ as a backslash, \{ as a brace, every other character as itself.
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
      [[ $text == \\[\\{]* ]] && text=${text:1}
      xdotool key --window "$window" "$(key_of "${text:0:1}")" 2>/dev/null
      text=${text:1}
    fi
    sleep 0.15
  done
}

grab() { xwd -silent -id "$window" | md5sum; }

# One search: its time in microseconds.
time_search() {
  xdotool key --window "$window" Return 2>/dev/null
  sleep 0.5
  type_text "$1"
  sleep 0.5
  local start asked
  start=$(now)
  xdotool key --window "$window" Return 2>/dev/null
  asked=$(now)
  until [ "$(grab)" = "$title" ]; do
    asked=$(now)
    if [ $(((asked - start) / 1000000)) -gt 120 ]; then echo "no title screen after 120 s" >&2; exit 1; fi
  done
  echo $((asked - start))
}

for name in demo qz qjxz19 misled; do
  cp "$work/$name.dat" "$work/c/VORLANDA.DAT"
  mapfile -t worst < <(python3 "$here/worst_texts.py" "$work/$name.dat" 3)
  texts=()
  for text in "${ordinary[@]}" "${worst[@]}"; do
    if grep -q -i -F -e "$(printf '%b' "${text//\\\{/\{}")" "$work/$name.dat"; then
      echo "$name: \"$text\" has hits, left out"
    else
      texts+=("$text")
    fi
  done
  dosbox -conf "$work/dosbox.conf" -exit > "$work/dosbox.log" 2>&1 &
  dosbox_pid=$!
  wait_for_window --class dosbox || { echo "no DOSBox window"; exit 1; }
  ready=no
  for _ in $(seq 60); do
    if title_shown; then ready=yes; break; fi
    sleep 0.5
  done
  [ "$ready" = yes ] || { echo "the title screen never showed"; exit 1; }
  sleep 0.5
  title=$(grab)
  : > "$work/times"
  for round in $(seq "$rounds"); do
    for i in "${!texts[@]}"; do echo "$i $(time_search "${texts[$i]}")" >> "$work/times"; done
  done
  kill "$dosbox_pid" 2>/dev/null
  wait "$dosbox_pid" 2>/dev/null
  dosbox_pid=""
  for i in "${!texts[@]}"; do
    awk -v i="$i" '$1 == i { print $2 }' "$work/times" | sort -n | awk -v t="${texts[$i]}" -v n="$name" -v c="$cycles" '
      { v[NR] = $1 } END {
        m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        printf "DOSBox cycles=fixed %d, %-7s %-12s (no hit): median %.2f s (%.2f-%.2f, %d runs)\n", c, n, "\"" t "\"", m / 1e6, v[1] / 1e6, v[NR] / 1e6, NR }'
  done
  echo "  (the hardest texts found for the search on $name: ${worst[*]/#/\"} )"
done
