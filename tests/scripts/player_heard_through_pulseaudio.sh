#!/usr/bin/env bash
# quorvista-play heard through a real sound server: a PulseAudio server of the test's own
# (a null sink, in a private runtime folder, stopped at the end), the player in a tmux pane
# with SDL_AUDIODRIVER=pulseaudio, the sink's monitor recorded with parec, and each
# recording held against the module's render (heard_check): the whole module as rendered;
# then Space, - -, 1 and Right typed at a person's pace, each heard in the recording (a
# silence and on from there, the gain 6 dB down, channel 1 gone, a jump 5 s on) and seen
# on the screen.
#   player_heard_through_pulseaudio.sh QUORVISTA_PLAY MAKE_DEMO_COLLECTION HEARD_CHECK
set -u
player=$1
make_demo=$2
heard_check=$3
work=$(mktemp -d)
server=quorvista-heard-$$
source "$(dirname "$0")/private_pulseaudio.sh"
pulse_leak=$(cd "$(dirname "$0")" && pwd)/libpulse.supp
record_pid=
name=
stop_all() {
  [ -n "$record_pid" ] && kill "$record_pid" 2>/dev/null
  [ -n "$name" ] && tmux -L "$server-$name" kill-server 2>/dev/null
  stop_private_pulseaudio
  rm -rf "$work"
}
trap stop_all EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

for tool in pulseaudio parec tmux; do
  command -v "$tool" > /dev/null || { echo "FAIL: $tool is not installed (tools/install-dependencies.sh --tests)"; exit 1; }
done
"$make_demo" "$work/demo" > /dev/null || { echo "FAIL: no demo collection"; exit 1; }
module=$work/demo/DISC1/MODULES/AUTHORS.A-F/ZOLVIK/AERODROM.MOD

# The server and its clients see only the test's folders: its socket, cookie and state.
start_private_pulseaudio "$work" || { echo "FAIL: no sound server"; exit 1; }

screen() { tmux -L "$server-$name" capture-pane -p -t play; }

# One play while the monitor is recorded; the keys are "seconds key" pairs, each sent that
# long after the one before. The screen is kept after each key.
play_and_record() {
  name=$1
  shift
  rm -f "$work/ended"
  parec -d heard.monitor --format=s16le --rate=48000 --channels=2 --latency-msec=20 > "$work/$name.raw" &
  record_pid=$!
  # The recording runs before the player starts: the monitor sends silence until then.
  for _ in $(seq 50); do [ -s "$work/$name.raw" ] && break; sleep 0.1; done
  tmux -L "$server-$name" new-session -d -s play -x 100 -y 40 \
    "SDL_AUDIODRIVER=pulseaudio LSAN_OPTIONS=suppressions=$pulse_leak\${LSAN_OPTIONS:+:\$LSAN_OPTIONS} $player $module;
     echo \$? > $work/ended; sleep 30"
  local step=0
  local before
  while [ $# -gt 1 ]; do
    sleep "$1"
    before=$(screen)
    tmux -L "$server-$name" send-keys -t play "$2"
    # The key's effect drawn: the screen changes (a paused one only once the key has acted),
    # and then is given the time to show all of it.
    for _ in $(seq 50); do [ "$(screen)" != "$before" ] && break; sleep 0.1; done
    sleep 0.3
    screen > "$work/$name.screen.$step"
    step=$((step + 1))
    shift 2
  done
  for _ in $(seq 150); do [ -s "$work/ended" ] && break; sleep 0.1; done
  [ "$(cat "$work/ended" 2>/dev/null)" = 0 ] || fail "$name: the player did not end well: $(screen)"
  screen | grep -q "No audio device" && fail "$name: the player found no sound server: $(screen)"
  sleep 0.3
  kill "$record_pid"
  wait "$record_pid" 2> /dev/null
  record_pid=
  tmux -L "$server-$name" kill-server 2>/dev/null
}

# heard_check's check of the recording of the same name, with its value if any.
check() {
  local name=$1
  "$heard_check" "$name" "$module" "$work/$name.raw" ${2:+"$2"} > "$work/$name.check" ||
    fail "$name: $(grep -v '^  at' "$work/$name.check")"
}

play_and_record whole
check whole

play_and_record pause 1.5 Space 1.5 Space 1.0 q
check pause
grep -q "paused" "$work/pause.screen.0" || fail "pause: the screen does not say paused"
grep -q "paused" "$work/pause.screen.1" && fail "pause: still paused after the second Space"

play_and_record volume 1.5 - 0.15 - 1.5 q
check volume -6
grep -q "Volume -3 dB" "$work/volume.screen.0" || fail "volume: the first - not shown: $(cat "$work/volume.screen.0")"
grep -q "Volume -6 dB" "$work/volume.screen.1" || fail "volume: -6 dB not shown"

play_and_record mute 1.5 1 1.5 q
check mute 1
grep -q -F ">1 [   muted    ]" "$work/mute.screen.0" || fail "mute: the meter of channel 1 does not say muted"

play_and_record seek 1.0 Right 1.5 q
check seek 5
grep -q "Row 5[0-9]/63\|Row 4[5-9]/63" "$work/seek.screen.0" || fail "seek: the screen is not 5 s on: $(cat "$work/seek.screen.0")"

if [ "$failures" -ne 0 ]; then
  for name in whole pause volume mute seek; do echo "--- $name"; grep -v '^  at' "$work/$name.check" 2>/dev/null; done
  exit 1
fi
for name in whole pause volume mute seek; do grep '^ok' "$work/$name.check" | sed "s/^/$name: /"; done
echo "heard through PulseAudio: the whole module as rendered, a pause, the volume, a mute and a seek"
