#!/usr/bin/env bash
# The real DOS program in DOSBox (under Xvfb, keys typed with xdotool), four runs in one
# DOSBox session with disc 3 of the demo collection in drive D:
#   1. the CD-ROM extension as DOSBox gives it (2.23: requests through function 1510h): the
#      title screen, the search screen and the result list pixel for pixel as the host draws
#      them (the ninth column of each cell aside); a play from the list, the test player
#      recording the tail and the directories; random play of several modules of disc 3 until
#      Esc; the disc request for an entry of disc 1 (the message, a key, the six-second wait,
#      the prompt again, Esc); exit code 0;
#   2. TESTRES V=0200 (2.00: requests straight into DOSBox's driver, drive numbers from 150Dh):
#      search, play, the disc request again, exit code 0;
#   3. TESTRES V=0000 (BX = 0, taken as 1.00: consecutive drive numbers): search, play; then
#      in the search text arrows are left out and character E0h typed as Alt and 224 on the
#      keypad is kept; exit code 0;
#   4. TESTRES B=55: Ctrl-Break three seconds in, at the title screen, ends the program at its
#      key read with exit code 255;
#   5. started from the CD-ROM drive, in a folder of the first of two disc images, the disc
#      changed (Ctrl-F4) to one without that folder: a play from the list goes back to the
#      drive's root after the player's preset, the player runs, exit code 0;
#   7. TESTRES E=5: random play, and Esc typed 0.27 s after its first player ends, while the
#      next module is drawn: random play waits for it and ends after that one module;
#   8. PLAYER.BAT as the player, a batch file that starts the test player: a play from the
#      list runs it through the command interpreter, exit code 0;
#   9. the batch file again, with a tail that holds "|": COMMAND.COM would make it a pipe to a
#      second program, so nothing is run, and the list comes back; exit code 0;
#   6. TESTRES D=3 (every change of directory fails with error 3): a play from the list ends
#      the program with the fatal report, exit code 3, and SCRSTATE.COM run right after it
#      finds the 80x25 colour text mode with its own font, palette and cursor, the report on
#      the first row and nothing else on the screen.
# The script waits for each screen it expects by asking for captures until one shows it.
# Before runs 1 to 3 DOORTEST.EXE sends the door commands by that run's route: DOSBox's
# driver must answer every one of them, alike on all routes.
#   dos_under_dosbox.sh DOS_BUILD_FOLDER QUORVISTA MAKE_DEMO_COLLECTION COMPARE_CAPTURE
# With KEEP=1 in the environment its work folder (captures, records, DOSBox set-up) is kept.
set -u
dos=$1 host=$2 make_demo=$3 compare=$4
work=$(mktemp -d)
cleanup() {
  [ -n "${dosbox_pid:-}" ] && kill "$dosbox_pid" 2>/dev/null
  [ -n "${xvfb_pid:-}" ] && kill "$xvfb_pid" 2>/dev/null
  [ -n "${KEEP:-}" ] && echo "kept $work" || rm -rf "$work"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }
now() { date +%s.%N; }
# Seconds from the time A to the time B, with two decimals.
between() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", b - a }'; }
# A run's exit code as the batch wrote it.
exit_code() { tr -d '\r ' < "$work/c/RC$1.TXT" 2>/dev/null || echo none; }

"$make_demo" "$work/demo" > /dev/null || exit 1
disc=$work/demo/DISC3
mkdir -p "$work/c" "$work/captures"
cp "$dos/QUORVIST.EXE" "$dos/TESTPLAY.COM" "$dos/TESTRES.COM" "$dos/SCRSTATE.COM" "$dos/DOORTEST.EXE" \
  "$work/demo/VORLANDA.DAT" "$work/c/"
# Run 5's two discs as images with the names DOS reads: the first with a folder only it has,
# the second with the module of "kivel".
mkdir -p "$work/disc-a/MODULES/GROUPS/OTHER" "$work/disc-b/MODULES/AUTHORS.R-Z/KIVEL"
echo other > "$work/disc-a/MODULES/GROUPS/OTHER/OTHER.MOD"
cp "$disc/MODULES/AUTHORS.R-Z/KIVEL/CLOCKWIS.MOD" "$work/disc-b/MODULES/AUTHORS.R-Z/KIVEL/"
for image in disc-a disc-b; do
  genisoimage -quiet -relaxed-filenames -allow-multidot -l -d -o "$work/$image.iso" "$work/$image" 2> /dev/null ||
    { echo "FAIL: genisoimage made no $image.iso"; exit 1; }
done
printf 'TESTPLAY.COM\r\n-x\r\n' > "$work/c/VORLANDA.CFG"
printf '@echo off\r\nC:\\TESTPLAY.COM %%1 %%2\r\n' > "$work/c/PLAYER.BAT"
printf 'PLAYER.BAT\r\n-x|C:\\TESTPLAY.COM\r\n' > "$work/c/PIPE.CFG"

# The host's pictures of the same screens.
picture() {  # NAME KEYS
  "$host" --ui headless --cdrom "D=$disc" --keys "$2" --png "$work/host-$1.png" "$work/c" > /dev/null 2>&1
  [ -s "$work/host-$1.png" ] || { echo "FAIL: the host drew no $1 picture"; exit 1; }
}
picture title ''
picture search '\rkivel'
picture results '\rkivel\r'
picture disc-request '\raerodrom\r\r'
picture typed-e0 '\rab\xE0'

# Each run's exit code into RCn.TXT, the test player's records into PLAYEDn.TXT; run 3 is
# started from C:\WORK, which must be C:'s current directory again when the player runs.
run() {  # N [RESIDENT OPTIONS]
  [ "$1" = 3 ] && printf 'md WORK\ncd WORK\n'
  [ -n "${2:-}" ] && echo "C:\\TESTRES $2"
  [ "$1" -le 3 ] && printf 'C:\\DOORTEST.EXE\nren C:\\DOORS.TXT DOORS%s.TXT\n' "$1"
  cat <<RUN
C:\QUORVIST.EXE
if errorlevel 255 goto b$1
if errorlevel 1 goto n$1
echo 0 > C:\RC$1.TXT
goto e$1
:b$1
echo 255 > C:\RC$1.TXT
goto e$1
:n$1
echo other > C:\RC$1.TXT
:e$1
c:
if exist C:\PLAYED.TXT ren C:\PLAYED.TXT PLAYED$1.TXT
cd \\
RUN
}
{
  cat <<CONF
[sdl]
output=surface
[dosbox]
captures=$work/captures
memsize=16
[cpu]
cycles=max
[autoexec]
mount c $work/c
mount d $disc -t cdrom
c:
CONF
  run 1
  run 2 V=0200
  run 3 V=0000
  run 4 B=55
  printf 'mount -u d\nimgmount d %s %s -t iso\nd:\ncd \\MODULES\\GROUPS\\OTHER\n' "$work/disc-a.iso" "$work/disc-b.iso"
  run 5
  printf 'mount -u d\nmount d %s -t cdrom\nc:\n' "$disc"
  run 7 E=5
  printf 'echo PLAYER.BAT> C:\\VORLANDA.CFG\necho -x>> C:\\VORLANDA.CFG\n'
  run 8
  printf 'copy C:\\PIPE.CFG C:\\VORLANDA.CFG\n'
  run 9
  printf 'c:\n@echo off\nC:\\TESTRES D=3\nC:\\QUORVIST.EXE\nif errorlevel 4 goto x6\n'
  printf 'if errorlevel 3 echo 3 > C:\\RC6.TXT\n:x6\nC:\\SCRSTATE.COM\n'
  echo exit
} > "$work/dosbox.conf"

. "$(dirname "$0")/x_display.sh"
start_xvfb || exit 1
started=$(now)
dosbox -conf "$work/dosbox.conf" -exit > "$work/dosbox.log" 2>&1 &
dosbox_pid=$!
wait_for_window --class dosbox || { fail "no DOSBox window: $(tail -2 "$work/dosbox.log")"; exit 1; }
# Keys go into the keyboard buffer as typed; each screen they lead to is waited for.
key() { xdotool key --window "$window" --delay 60 "$@" 2>/dev/null; }

# True once DOSBox's capture of the screen matches the host's picture NAME, tried for up to
# SECONDS (default 8).
shows() {  # NAME [SECONDS]
  local from capture
  from=$(now)
  echo "no capture" > "$work/compare.txt"
  while :; do
    rm -f "$work/captures/"*.png
    xdotool key --window "$window" ctrl+F5 2>/dev/null
    for _ in $(seq 20); do
      capture=$(ls "$work/captures/"*.png 2>/dev/null | head -1)
      [ -n "$capture" ] && break
      sleep 0.05
    done
    sleep 0.1  # the capture written whole
    [ -n "$capture" ] && "$compare" "$capture" "$work/host-$1.png" > "$work/compare.txt" && return 0
    awk -v s="$(between "$from" "$(now)")" -v limit="${2:-8}" 'BEGIN { exit !(s >= limit) }' && return 1
    sleep 0.2
  done
}
expect_screen() {  # NAME WHAT [SECONDS]
  shows "$1" "${3:-8}" || fail "$2: the screen is not the host's $1 picture: $(head -1 "$work/compare.txt" 2>/dev/null)"
}
records() { cat "$work/c/PLAYED.TXT" 2>/dev/null | grep -c '^tail='; }
wait_for_records() {  # COUNT SECONDS
  for _ in $(seq $(($2 * 5))); do [ "$(records)" -ge "$1" ] && return 0; sleep 0.2; done
  return 1
}
wait_for_exit() {  # N SECONDS
  for _ in $(seq $(($2 * 5))); do [ -s "$work/c/RC$1.TXT" ] && return 0; sleep 0.2; done
  return 1
}

# A search for "kivel" and a play of its one hit; the list is drawn again after the play.
search_and_play() {  # RUN
  expect_screen title "run $1: start"
  key Return
  key k i v e l
  expect_screen search "run $1: the search text"
  key Return
  expect_screen results "run $1: the result list"
  key Return
  wait_for_records 1 10 || fail "run $1: the test player did not run"
  expect_screen results "run $1: the result list after the play"
}

# From the title screen, an entry of disc 1 with disc 3 in the drive: the request, a key,
# the settle wait, the request again (which takes the Esc typed during the wait), the title
# screen.
disc_request() {  # RUN
  key Return
  key a e r o d r o m
  key Return
  key Return
  expect_screen disc-request "run $1: the disc request"
  local pressed seen
  pressed=$(now)
  key space
  key Escape
  sleep 1
  expect_screen disc-request "run $1: during the settle wait" 4
  if shows title 20; then
    settle=$(between "$pressed" "$(now)")
    awk -v s="$settle" 'BEGIN { exit !(s >= 6) }' ||
      fail "run $1: the title screen came $settle s after the key, not after the six-second wait"
  else
    fail "run $1: Esc at the second disc request did not lead back to the title screen"
  fi
}

# Run 1: DOSBox's own extension.
search_and_play 1
key Escape
expect_screen title "run 1: back from the list"
key Down
key Return
wait_for_records 6 30 || fail "random play: $(($(records) - 1)) modules played, not 5"
key Escape
expect_screen title "random play: after Esc"
played=$(records)
disc_request 1
# The search and the disc request since were answered: random play had ended.
[ "$(records)" = "$played" ] || fail "random play went on after Esc"
settle1=${settle:-}
key Escape
wait_for_exit 1 10 || fail "run 1 did not end"

# Run 2: version 2.00.
search_and_play 2
key Escape
expect_screen title "run 2: back from the list"
disc_request 2
settle2=${settle:-}
key Escape
wait_for_exit 2 10 || fail "run 2 did not end"

# Run 3: version word 0; then character E0h typed as Alt and 224 on the keypad.
search_and_play 3
key Escape
expect_screen title "run 3: back from the list"
key Return
key a Left b Up
xdotool keydown --window "$window" Alt_L 2>/dev/null
key KP_2 KP_2 KP_4
xdotool keyup --window "$window" Alt_L 2>/dev/null
expect_screen typed-e0 "run 3: a, Left, b, Up and character E0h typed in the search text"
key Escape
key Escape
wait_for_exit 3 10 || fail "run 3 did not end"

# Run 4: Ctrl-Break, no key typed.
expect_screen title "run 4: start"
wait_for_exit 4 15 || fail "run 4 did not end after Ctrl-Break"

# Run 5: from D:\MODULES\GROUPS\OTHER on the first disc, the second disc put in.
expect_screen title "run 5: start"
key ctrl+F4
search_and_play 5
key Escape
expect_screen title "run 5: back from the list"
key Escape
wait_for_exit 5 10 || fail "run 5 did not end"

# Run 7: the Esc typed just after the first player's end ends random play after it.
expect_screen title "run 7: start"
key Down
key Return
wait_for_records 1 10 || fail "run 7: random play started no player"
expect_screen title "run 7: random play after the Esc typed as its first player ended" 10
[ "$(records)" = 1 ] || fail "run 7: $(records) modules played, not 1: the Esc went to a later player"
key Escape
wait_for_exit 7 10 || fail "run 7 did not end"

# Run 8: a batch file as the player.
search_and_play 8
key Escape
expect_screen title "run 8: back from the list"
key Escape
wait_for_exit 8 10 || fail "run 8 did not end"

# Run 9: a tail with "|" for the batch file: nothing is run; the run's end is the sign.
expect_screen title "run 9: start"
key Return
key k i v e l Return
expect_screen results "run 9: the result list"
key Return
expect_screen results "run 9: the result list after the refused play"
key Escape
expect_screen title "run 9: back from the list"
key Escape
wait_for_exit 9 10 || fail "run 9 did not end"
[ -e "$work/c/PLAYED9.TXT" ] && fail "run 9: a tail with | ran: $(tr -d '\r' < "$work/c/PLAYED9.TXT" | tr '\n' ';')"

# Run 6: the preset's change of directory fails.
expect_screen title "run 6: start"
key Return
key k i v e l Return
expect_screen results "run 6: the result list"
key Return
for _ in $(seq 50); do [ -s "$work/c/SCREEN.TXT" ] && break; sleep 0.2; done
for _ in $(seq 50); do kill -0 "$dosbox_pid" 2>/dev/null || break; sleep 0.1; done
ended=$(now)

for n in 1 2 3 5 7 8 9; do [ "$(exit_code $n)" = 0 ] || fail "run $n: exit code $(exit_code $n)"; done
[ "$(exit_code 4)" = 255 ] || fail "Ctrl-Break: exit code $(exit_code 4), not 255"
[ "$(exit_code 6)" = 3 ] || fail "run 6: exit code $(exit_code 6), not 3"

# The play after the disc change: the player ran on the CD-ROM drive at its root.
played5=$(tr -d '\r' < "$work/c/PLAYED5.TXT" 2>/dev/null | head -4)
[ "$played5" = 'tail=[-x D:\MODULES\AUTHORS.R-Z\KIVEL\CLOCKWIS.MOD]
drive=D
C:\
D:\' ] || fail "run 5: the test player recorded: $played5"

# The batch file got the player's options and module path.
played8=$(tr -d '\r' < "$work/c/PLAYED8.TXT" 2>/dev/null | head -1)
[ "$played8" = 'tail=[ -x D:\MODULES\AUTHORS.R-Z\KIVEL\CLOCKWIS.MOD]' ] || fail "run 8: the test player recorded: $played8"

# What the fatal report left of the display.
screen=$(tr -d '\r' < "$work/c/SCREEN.TXT" 2>/dev/null)
[ "$screen" = "mode 03
cursor 0607
colour4 2A0000
font rom
row1 [Erreur d'entr$(printf '\x82')e/sortie 3]
attribute 07
rows2to25 0" ] || fail "run 6: the display after the fatal report: $(tr '\n' ';' <<< "$screen")"

# The play from the list, on every route.
expected='tail=[-x D:\MODULES\AUTHORS.R-Z\KIVEL\CLOCKWIS.MOD]
drive=C
C:\
D:\MODULES\AUTHORS.R-Z\KIVEL'
for n in 1 2 3; do
  first=$(tr -d '\r' < "$work/c/PLAYED$n.TXT" 2>/dev/null | head -4)
  want=$expected
  [ $n = 3 ] && want=${expected/C:\\$'\n'/C:\\WORK$'\n'}
  [ "$first" = "$want" ] || fail "run $n: the test player recorded: $first"
done

# Random play: each tail the random-play form for a module of disc 3 that the catalogue names.
tr -d '\r' < "$work/demo/VORLANDA.DAT" | awk 'NR >= 6153 && NR <= 8434 { print "AUTHORS.R-Z\\" $1 }
  NR >= 8435 && NR <= 9741 { print "GROUPS\\" $1 }' > "$work/disc3.txt"
random_tails=$(tr -d '\r' < "$work/c/PLAYED1.TXT" 2>/dev/null | grep '^tail=' | tail -n +2)
while IFS= read -r tail; do
  module=${tail#'tail=[-x  D:\MODULES\'}
  module=${module%]}
  [ "$module" != "$tail" ] && grep -qxF "$module" "$work/disc3.txt" || fail "random play: tail $tail"
done <<< "$random_tails"
[ "$(sort -u <<< "$random_tails" | wc -l)" -ge 2 ] || fail "random play: the same module every time"

# The door commands: DOSBox's driver answers each on every route, the same on all.
for n in 1 2 3; do
  tr -d '\r' < "$work/c/DOORS$n.TXT" > "$work/doors$n.txt" 2>/dev/null || fail "DOORTEST $n wrote nothing"
  sed -n '2,14p' "$work/doors$n.txt" > "$work/drive$n.txt"
  [ "$(wc -l < "$work/drive$n.txt")" = 13 ] || fail "DOORTEST $n: $(cat "$work/doors$n.txt")"
  ! grep -q ' FFFF' "$work/drive$n.txt" || fail "DOORTEST $n: a door command reached no driver: $(cat "$work/doors$n.txt")"
done
grep -qx 'version 0217' "$work/doors1.txt" && ! grep -q '^C: status FFFF' "$work/doors1.txt" ||
  fail "DOORTEST 1, not through function 1510h: $(cat "$work/doors1.txt")"
for n in 2 3; do
  grep -qx "version $([ $n = 2 ] && echo 0200 || echo 0000)" "$work/doors$n.txt" &&
    grep -q '^C: status FFFF' "$work/doors$n.txt" || fail "DOORTEST $n, not straight to the driver: $(cat "$work/doors$n.txt")"
  cmp -s "$work/drive1.txt" "$work/drive$n.txt" || fail "DOORTEST $n answered otherwise than through function 1510h"
done

[ "$failures" -eq 0 ] || exit 1
echo "DOSBox: screens pixel for pixel as the host's; search and play on all three routes; $((played - 1)) random plays;"
echo "a play after a disc change from the CD-ROM drive; the text mode given back at a fatal report;"
echo "random play ended by an Esc 0.27 s after a player's end; a batch file as the player, not run with a | in its tail;"
echo "disc request settle $settle1 s (1510h) and $settle2 s (direct); Ctrl-Break exit 255;" \
  "session $(between "$started" "$ended") s. DOSBox's driver answered the door commands:"
paste -s -d';' "$work/drive1.txt"
