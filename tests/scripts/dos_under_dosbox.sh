#!/usr/bin/env bash
# The real DOS program in DOSBox (under Xvfb, keys typed with xdotool): start-up finds the
# CD-ROM drive, a search finds a known entry, Enter starts the DOS test player with the
# expected tail and the CD-ROM drive's current directory set to the author folder, Esc and
# Esc leave with exit code 0; and DOSBox's picture of the title screen matches the host's.
#   dos_under_dosbox.sh QUORVIST.EXE TESTPLAY.COM QUORVISTA MAKE_DEMO_COLLECTION COMPARE_CAPTURE
set -u
exe=$1 player=$2 host=$3 make_demo=$4 compare=$5
work=$(mktemp -d)
display=$((90 + $$ % 100))
cleanup() {
  [ -n "${dosbox_pid:-}" ] && kill "$dosbox_pid" 2>/dev/null
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

"$make_demo" "$work/demo" || exit 1
mkdir -p "$work/c" "$work/captures"
cp "$exe" "$player" "$work/demo/VORLANDA.DAT" "$work/c/"
printf 'TESTPLAY.COM\r\n-x\r\n' > "$work/c/VORLANDA.CFG"
cat > "$work/dosbox.conf" <<CONF
[sdl]
output=surface
[dosbox]
captures=$work/captures
memsize=16
[cpu]
cycles=max
[autoexec]
mount c $work/c
mount d $work/demo/DISC3 -t cdrom
c:
QUORVIST.EXE
if errorlevel 1 goto bad
echo zero > RC.TXT
goto end
:bad
echo nonzero > RC.TXT
:end
exit
CONF

. "$(dirname "$0")/x_display.sh"
start_xvfb "$display"
dosbox -conf "$work/dosbox.conf" -exit > "$work/dosbox.log" 2>&1 &
dosbox_pid=$!
wait_for_window --class dosbox || { fail "no DOSBox window"; exit 1; }
key() { xdotool key --window "$window" "$@" 2>/dev/null; sleep 0.4; }

# The title screen, as DOSBox shows it and as the host draws it.
"$host" --ui headless --cdrom "D=$work/demo/DISC3" --png "$work/host-title.png" "$work/c" > /dev/null 2>&1
matched=no
for attempt in $(seq 8); do
  sleep 1
  rm -f "$work/captures/"*.png
  key ctrl+F5
  capture=$(ls "$work/captures/"*.png 2>/dev/null | head -1)
  if [ -n "$capture" ] && "$compare" "$capture" "$work/host-title.png" > "$work/compare.txt"; then matched=yes; break; fi
done
[ "$matched" = yes ] || fail "the title screen differs from the host's: $(cat "$work/compare.txt" 2>/dev/null)"

key Return
key k i v e l
key Return
sleep 1
key Return
for _ in $(seq 50); do [ -s "$work/c/PLAYED.TXT" ] && break; sleep 0.2; done
sleep 1
key Escape
key Escape
for _ in $(seq 50); do [ -s "$work/c/RC.TXT" ] && break; sleep 0.2; done

played=$(tr -d '\r' < "$work/c/PLAYED.TXT" 2>/dev/null)
expected='tail=[-x D:\MODULES\AUTHORS.R-Z\KIVEL\CLOCKWIS.MOD]
drive=C
C:\
D:\MODULES\AUTHORS.R-Z\KIVEL'
[ "$played" = "$expected" ] || fail "the test player recorded: $played"
grep -q zero "$work/c/RC.TXT" 2>/dev/null || fail "exit code: $(cat "$work/c/RC.TXT" 2>/dev/null || echo none)"

[ "$failures" -eq 0 ] || exit 1
echo "DOSBox: title screen pixel for pixel as the host's; search, play with the tail and the CD directory, exit 0"
