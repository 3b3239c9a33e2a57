#!/usr/bin/env bash
# quorvista-play in a terminal, under tmux (a server of the test's own): its screen, the end
# of the module, a stop and a continue, and the signals that end it; after each the terminal
# is sane (line mode, echo, the cursor shown) and no text of the module has driven it. Its
# keys as a person types them (0.15 s and 0.3 s apart), each seen on the screen; no arrow
# or page key ends a module or leaves anything behind; the pattern view as libopenmpt
# writes the rows (pattern_rows), and a small terminal. Then the demo as a user meets it: a
# search, a play through the demo's own configuration, and back; random play, Esc to the
# next module, Esc Esc to its end.
#   player_under_tmux.sh QUORVISTA_PLAY QUORVISTA MAKE_DEMO_COLLECTION PATTERN_ROWS
set -u
# Every play here goes to SDL's dummy driver, so that the runs are the same on a machine with
# a sound device and without.
player=$1
program=$2
make_demo=$3
pattern_rows=$4
test_name=player
. "$(dirname "$0")/tmux_session.sh"

"$make_demo" "$work/demo" > /dev/null || { echo "FAIL: no demo collection"; exit 1; }
module=$work/demo/DISC1/MODULES/AUTHORS.A-F/ZOLVIK/AERODROM.MOD
# The same module with a title that would retitle the terminal, were it printed raw.
hostile=$work/hostile.mod
cp "$module" "$hostile"
printf '\033]2;pwned\007\033[?25l' | dd of="$hostile" bs=1 conv=notrunc status=none

# The player in a fresh pane; the shell writes down its exit code, the terminal's modes and
# the first key left waiting for it (a Ctrl-C is the player's alone, as under the system).
start() {
  rm -f "$work/left"
  before_run="trap : INT;" after_run="stty -icanon min 0 time 3; head -c 1 | od -An -tx1 > $work/left; stty sane;" \
    start_pane "env SDL_AUDIODRIVER=dummy ${player_env:-} $player $1" "${2:-100}" "${3:-30}"
  wait_for "Esc or q: back" || fail "$1: no player screen"
}

# The end: the exit code, a cooked terminal with echo, the cursor shown.
check_end_here() {
  check_end "$1" "$2" || return
  [ "$(in_tmux display -p -t "$session" '#{cursor_flag}')" = 1 ] || fail "$1: cursor left hidden"
}

end_case() {
  local name=$1 want=$2
  shift 2
  start "$module"
  "$@"
  check_end_here "$name" "$want"
}

end_case "q" 0 keys q
end_case "Esc" 0 keys Escape
end_case "SIGTERM" 143 signal TERM
end_case "SIGHUP" 129 signal HUP
end_case "Ctrl-C" 130 keys C-c

# Esc Esc: the first ends the module, the second waits for the system (random play ends).
start "$module"
keys Escape Escape
check_end_here "Esc Esc" 0
wait_file "$work/left"
grep -q 1b "$work/left" || fail "Esc Esc: the second Esc was not left waiting ($(cat "$work/left"))"

# The screen: module, title, samples, length, progress, keys and four meters; Space pauses
# (the time stands still) and goes on; then the module plays to its end.
start "$module"
shown=$(screen)
for text in "Title:   Aerodrome" "Samples:  1 square lead" "2 round bass" "Length:  0:07" \
            "Esc Esc ends random play" " >1 [" "  4 [" "No audio device"; do
  grep -q -F -- "$text" <<< "$shown" || fail "screen: no \"$text\" in: $shown"
done
[ "$(grep -c "No audio device" <<< "$shown")" = 1 ] || fail "screen: the missing device said more than once"
clock() { screen | grep -o '[0-9]:[0-9][0-9] / 0:07' | tail -1 | cut -c3-4 | sed 's/^0//'; }
clock_is_not() { local now; now=$(clock); [ -n "$now" ] && [ "$now" != "$1" ]; }
keys Space
wait_for "paused" || fail "Space: not paused"
paused_at=$(clock)
# Paused for 2.5 s; once it goes on, its clock comes to the next second first, not 2 or 3 on.
sleep 2.5
keys Space
wait_gone "paused" || fail "Space again: still paused"
wait_until clock_is_not "$paused_at" || fail "Space again: the time does not go on"
went_on_at=$(clock)
[ -n "$paused_at" ] && [ "$went_on_at" = $((paused_at + 1)) ] ||
  fail "Space: the time went on while paused, or was not shown ($paused_at s, then $went_on_at s)"
wait_for "0:07 / 0:07" || fail "the progress line did not reach the end"
check_end_here "the module's end" 0

# The keys at a person's pace, every other gap 0.15 s and 0.3 s: each one's effect on the
# screen. A module of two subsongs (positions 0, 0 and 2, pattern 2 jumping back to 0;
# position 3, pattern 1, on its own), made from the demo's by hand.
two=$work/TWO.MOD
{ head -c 1084 "$module"; for _ in 1 2 3; do tail -c +1085 "$module" | head -c 1024; done
  tail -c +2109 "$module"; } > "$two"
patch() { printf "$2" | dd of="$two" bs=1 seek="$1" conv=notrunc status=none; }
patch 950 '\004'
patch 952 '\000\000\002\001'
patch $((1084 + 2 * 1024 + 63 * 16 + 3 * 4 + 2)) '\013\000'
row_now() { screen | grep -o 'Row [0-9][0-9]/63' | head -1 | cut -c5-6 | sed 's/^0//'; }
gap=0.3
# key, then the text the screen must show after it, or "!text" that it must not.
press() {
  local key=$1 want=$2
  keys "$key"
  sleep "$gap"
  [ "$gap" = 0.3 ] && gap=0.15 || gap=0.3
  local shown
  for _ in $(seq 20); do
    shown=$(screen)
    if [ "${want#!}" != "$want" ]; then
      grep -q -F -- "${want#!}" <<< "$shown" || return 0
    else
      grep -q -F -- "$want" <<< "$shown" && return 0
    fi
    sleep 0.1
  done
  fail "key $key: the screen does not show \"$want\": $shown"
}
start "$two" 100 40
wait_for "Subsongs: 2" || fail "keys: the header does not count the subsongs"
press Space "paused"
row=$(row_now)
press Right "paused"
after=$(row_now)
[ -n "$row" ] && [ -n "$after" ] && [ $((after - row)) -ge 38 ] && [ $((after - row)) -le 44 ] ||
  fail "Right: 5 s on is 41 or 42 rows on, from row $row to row $after"
press Left "paused"
# (A seek lands on the start of a row: a row may be lost on the way there and back.)
back=$(row_now)
[ -n "$back" ] && [ $((back - row)) -ge -2 ] && [ $((back - row)) -le 2 ] || fail "Left: not back at row $row but $back"
press + "Volume +3 dB"
press - "Volume 0 dB"
press - "Volume -3 dB"
press 1 ">1 [   muted    ]"
press 1 "!muted"
press 2 " 2 [   muted    ]"
press 2 "!muted"
press 0 "!muted"
press ] "Subsong 2/2"
screen | grep -q "Pattern 01" || fail "]: the second subsong plays pattern 1: $(screen)"
press [ "Subsong 1/2"
press NPage "Subsong 2/2"
press PPage "Subsong 1/2"
press Up "Subsong 1/2"
press Down "Subsong 1/2"
press Home "Subsong 1/2"
press Space "!paused"
press Space "paused"
# Nothing of an arrow's sequence was shown, nor left for the next reader.
screen | grep -q -F "[A" && fail "keys: an arrow's sequence on the screen"
keys q
check_end_here "keys" 0
wait_until test -f "$work/left"
[ -z "$(tr -d ' \n' < "$work/left")" ] || fail "keys: $(cat "$work/left") left for the next reader"

# The pattern view in a terminal of 100 x 40: the rows around the one playing as libopenmpt
# writes them, cells of 13; narrower, narrower cells.
for size in "100 13" "60 12" "40 7"; do
  set -- $size
  start "$module" "$1" 40
  # Some rows played, so that rows are shown above the one playing as well as below.
  row_past_15() { [ "$(row_now)" -ge 16 ] 2>/dev/null; }
  wait_until row_past_15 || fail "pattern view $1: not at row 16 yet"
  keys Space
  wait_for "paused" || fail "pattern view $1: not paused"
  "$pattern_rows" "$module" 0 "$2" > "$work/rows"
  shown=$(screen | grep -E '^ [ >][0-9][0-9] \|')
  [ "$(grep -c . <<< "$shown")" -ge 15 ] || fail "pattern view $1: fewer than 15 rows shown: $(screen)"
  [ "$(grep -c '^ >' <<< "$shown")" = 1 ] || fail "pattern view $1: not one row marked as playing"
  while IFS= read -r line; do
    number=${line:2:2}
    want=$(grep "^$number " "$work/rows")
    [ "${line:2}" = "$want" ] || fail "pattern view $1, row $number: \"${line:2}\", libopenmpt writes \"$want\""
  done <<< "$shown"
  keys q
  check_end_here "pattern view $1" 0
done

# A small terminal: the meters and the keys, no pattern view, nothing wider than it.
start "$module" 50 11
shown=$(screen)
grep -q -F " >1 [" <<< "$shown" || fail "small terminal: no meters: $shown"
grep -q -F "Esc or q" <<< "$shown" || fail "small terminal: no keys: $shown"
grep -q -E '^ [ >][0-9][0-9] \|' <<< "$shown" && fail "small terminal: a pattern view in 11 rows: $shown"
[ "$(in_tmux display -p -t "$session" '#{history_size}')" -le 12 ] || fail "small terminal: lines wrapped or scrolled on"
keys q
check_end_here "small terminal" 0

# A terminal resized during the play, smaller and back: one block, drawn for the new size
# below the header, nothing of the block drawn for the old one left above it.
start "$module" 100 40
keys Space
wait_for "paused" || fail "resize: not paused"
for size in "80 25" "100 40"; do
  set -- $size
  in_tmux resize-window -t "$session" -x "$1" -y "$2"
  # Drawn again for the new size, which the test waits for and then looks at once more.
  drawn_for_size() {
    local now above
    now=$(screen)
    above=$(sed '/paused/,$d' <<< "$now")
    [ "$(grep -c -F "Esc or q: back" <<< "$now")" = 1 ] && grep -q -F "  Module:" <<< "$(head -3 <<< "$now")" &&
      ! grep -q -E '^ [ >][0-9][0-9] \|' <<< "$above"
  }
  wait_until drawn_for_size
  shown=$(screen)
  [ "$(grep -c -F "Esc or q: back" <<< "$shown")" = 1 ] || fail "resize to $1x$2: not one block: $shown"
  grep -q -F "  Module:" <<< "$(head -3 <<< "$shown")" || fail "resize to $1x$2: no header at the top: $shown"
  above=$(sed '/paused/,$d' <<< "$shown")
  grep -q -E '^ [ >][0-9][0-9] \|' <<< "$above" && fail "resize to $1x$2: pattern rows left above the block: $shown"
done
keys q
check_end_here "resize" 0

# A path longer than two rows of the terminal: the block leaves the header the rows it wraps
# into, and nothing scrolls away.
deep=$work/$(printf 'folder-of-a-long-name-%s/' 1 2 3 4 5 6 7)
mkdir -p "$deep"
cp "$module" "$deep/AERODROM.MOD"
start "$deep/AERODROM.MOD" 80 40
[ "$(screen | sed -n 2p | cut -c1-10)" = "  Module: " ] || fail "long path: the header scrolled away: $(screen)"
[ "$(in_tmux display -p -t "$session" '#{history_size}')" = 0 ] || fail "long path: lines scrolled off the top"
keys q
check_end_here "long path" 0

# A module's own texts on 80x25: all 31 samples named, slot 3 not; the header keeps its title
# with three lines of names and how many more, t shows every one with its number.
named=$work/NAMED.MOD
cp "$module" "$named"
for slot in $(seq 3 31); do
  [ "$slot" = 3 ] || printf 'slot %02d' "$slot" | dd of="$named" bs=1 seek=$((20 + 30 * (slot - 1))) conv=notrunc status=none
done
start "$named" 80 25
shown=$(screen)
[ "$(sed -n 3p <<< "$shown")" = "  Title:   Aerodrome" ] || fail "names: the title is not on row 3: $shown"
grep -q -F "  Format:  ProTracker MOD (M.K.)" <<< "$shown" || fail "names: no format: $shown"
grep -q -E "^           and [0-9]+ more \(t: all the texts\)$" <<< "$shown" || fail "names: no \"and N more\": $shown"
grep -q -F " 4 slot 04" <<< "$shown" || fail "names: slot 4 not numbered 4: $shown"
grep -q -E '^ [ >][0-9][0-9] \|' <<< "$shown" || fail "names: no pattern view below the header on 80x25: $shown"
press t "Samples: 31, 30 of them named"
shown=$(screen)
grep -q -F "     2 round bass" <<< "$shown" && grep -q -F "     4 slot 04" <<< "$shown" || fail "t: not numbered as the module: $shown"
press Down "!Samples: 31, 30 of them named"
press Home "Samples: 31, 30 of them named"
press t "!Samples: 31"
[ "$(in_tmux display -p -t "$session" '#{history_size}')" = 0 ] || fail "names: lines scrolled off the top"
keys q
check_end "names" 0

# 32 channels on 80x25: the pattern says which it shows; the channel cursor goes past the
# tenth, m mutes the channel under it, s leaves it alone, u gives every channel back.
wide=$work/WIDE.MOD
{ head -c 1080 "$module"; printf 32CH
  for row in $(seq 0 63); do tail -c +$((1085 + row * 16)) "$module" | head -c 16; head -c 112 /dev/zero; done
  tail -c +2109 "$module"; } > "$wide"
start "$wide" 80 25
wait_for " of 32" || fail "wide: the pattern does not say which channels it shows: $(screen)"
[ "$(sed -n 3p <<< "$(screen)")" = "  Title:   Aerodrome" ] || fail "wide: the title is not on row 3: $(screen)"
grep -q -F " 1-15 of 32" <<< "$(screen)" || fail "wide: not channels 1-15: $(screen)"
for _ in $(seq 19); do keys '>'; sleep 0.05; done
wait_for " 6-20 of 32" || fail "wide: the view did not follow the cursor to 20: $(screen)"
# (Cells of three: a muted channel's number is marked with an x.)
press m ">20x"
press m "!>20x"
press s " 19x"
screen | grep -q -F ">20x" && fail "s: the cursor's channel muted"
press s "! 19x"
press m ">20x"
press u "!>20x"
press '<' ">19"
keys q
check_end "wide" 0

# Every subsong in turn, and one alone; the loop key; the end shows where it stopped.
start "$two" 100 40
wait_for "Length:  0:30" || fail "subsongs: the header's length is not both together: $(screen)"
press l "looping"
press l "!looping"
keys q
check_end "subsongs" 0
start "--subsong 2 $two" 100 40
wait_for "Length:  0:07" || fail "--subsong 2: not its own length: $(screen)"
screen | grep -q "Pattern 01" || fail "--subsong 2: not pattern 1: $(screen)"
keys q
check_end "--subsong 2" 0
start "--repeat 1 $module" 100 40
wait_for "Length:  0:15 (0:07 2 times)" || fail "--repeat 1: the length of both plays not shown: $(screen)"
keys q
check_end "--repeat 1" 0
start "$module" 100 40
wait_for "0:07 / 0:07" || fail "the end: not reached"
check_end "the end" 0
screen | grep -q -E "Order 00/00  Pattern 00  Row 6[23]/63" || fail "the end: the last frame is not the last row: $(screen)"

# Ctrl-Z under a shell with job control gives the terminal back; fg takes it again and the
# keys work.
rm -f "$work/stopped"
# The shell waits three seconds before fg.
printf 'set -m\nSDL_AUDIODRIVER=dummy %s %s\nstty -a > %s\nsleep 3\nfg\n' "$player" "$module" "$work/stopped" > "$work/stop.sh"
start_pane "bash $work/stop.sh"
wait_for "Esc or q: back" || fail "stop: no player screen"
clock_past_0() { [ "$(clock)" -ge 1 ] 2>/dev/null; }
wait_until clock_past_0 || fail "stop: the clock does not move"
stopped_at=$(clock)
keys C-z
wait_file "$work/stopped"
grep -q -E '(^| )icanon( |$)' "$work/stopped" 2>/dev/null || fail "stop: terminal not given back"
# Stopped for three seconds, which are not played: the clock comes to the next second or the
# one after (the stop may land just after it moved on), not three on.
wait_until clock_is_not "$stopped_at" || fail "continue: the clock does not go on"
went_on_at=$(clock)
[ -n "$stopped_at" ] && [ "$went_on_at" -le $((stopped_at + 2)) ] ||
  fail "stop: the clock went on while stopped (at $stopped_at s, then $went_on_at s)"
keys q
check_end_here "stop and continue" 0

# A title made of escape sequences is shown as text.
start "$hostile"
keys q
check_end_here "hostile title" 0
[ "$(in_tmux display -p -t "$session" '#{pane_title}')" != pwned ] || fail "hostile title: the terminal was retitled"
screen | grep -q -F "Title:   ?]2;pwned??[?25l" || fail "hostile title: not shown as text: $(screen)"

# In a terminal whose character set is ASCII (LC_ALL=C) a title's accented letters go out as
# letters without their accents, no byte of their UTF-8 sent.
accented=$work/accented.mod
cp "$module" "$accented"
printf '\220t\202 Gar\207on' | dd of="$accented" bs=1 conv=notrunc status=none
player_env=LC_ALL=C start "$accented"
keys q
check_end_here "ASCII terminal" 0
screen | grep -q -F "Title:   Ete Garcon" || fail "ASCII terminal: the title not in ASCII: $(screen)"

# The demo, as a user runs it: search "aero", play the hit, q, back to the list, Esc Esc.
start_pane "env SDL_AUDIODRIVER=dummy $program --demo $work/made-by-demo"
wait_for "Mods Quorvista Data Manager" || fail "demo: no title screen"
keys Enter
wait_for "de recherche (2" || fail "demo: no search"
keys a e r o Enter
wait_for "Aerodrome" || fail "demo: no result list"
keys Enter
wait_for "Esc or q: back" || fail "demo: quorvista-play did not play: $(screen)"
screen | grep -q -F "Title:   Aerodrome" || fail "demo: not the module chosen"
keys q
wait_for "Auteur" || fail "demo: the list did not come back"
keys Escape
wait_for "Lecture al" || fail "demo: no main menu after the list"
# Random play: one Esc ends the module and the next one plays; Esc Esc ends the random play.
# (The normal screen still shows the play before, so the players are told apart by process.)
demo_player() { pgrep -f -- "quorvista-play $work/made-by-demo/" | head -1; }
# Waits for a player other than the one given, with the terminal taken (line mode off).
wait_for_player() {
  local tty pid
  tty=$(in_tmux display -p -t "$session" '#{pane_tty}')
  for _ in $(seq 100); do
    pid=$(demo_player)
    if [ -n "$pid" ] && [ "$pid" != "$1" ] && stty -a < "$tty" | grep -q -- '-icanon'; then echo "$pid"; return 0; fi
    sleep 0.1
  done
  return 1
}
keys Down Enter
first=$(wait_for_player none) || fail "random play: no module played: $(screen)"
keys Escape
wait_for_player "$first" > /dev/null || fail "random play: Esc did not go on to the next module"
keys Escape Escape
wait_for "Lecture al" || fail "random play: Esc Esc did not end it: $(screen)"
# Back at the menu the system has waited for the player's end.
[ -z "$(demo_player)" ] || fail "random play: a player still plays after Esc Esc"
keys Escape
check_end_here "demo" 0

finish "player runs: q, Esc, Esc Esc, SIGTERM, SIGHUP, Ctrl-C, pause, the end, the keys at a person's pace, the pattern view, a small terminal, stop and continue, a hostile title, the demo with a play and random play"
