#!/usr/bin/env bash
# How long after Space a pause is heard, through a private PulseAudio server: the player
# plays a steady tone (the demo's square lead held through the module), and as Space is
# typed a click of 5 ms is sent to the same sink by pacat with 5 ms of latency; in the
# sink's monitor, recorded by parec, the time from the click to the tone's end is the pause's
# delay (less the click's own few milliseconds). A seek goes through the same buffer.
#   bash bench/player_pause_latency.sh BUILD_FOLDER [RUNS]
set -eu
build=$(cd "${1:-build}" && pwd)
runs=${2:-5}
for tool in python3 pulseaudio parec pacat tmux; do
  command -v "$tool" > /dev/null || { echo "needs $tool" >&2; exit 2; }
done
work=$(mktemp -d)
server=quorvista-latency-$$
source "$(dirname "$0")/../tests/scripts/private_pulseaudio.sh"
record=
trap '[ -n "$record" ] && kill "$record" 2>/dev/null; tmux -L "$server" kill-server 2>/dev/null; stop_private_pulseaudio; rm -rf "$work"' EXIT
"$build/make_demo_collection" "$work/demo" > /dev/null
python3 - "$work/demo/DISC1/MODULES/AUTHORS.A-F/ZOLVIK/AERODROM.MOD" "$work/TONE.MOD" "$work/click.raw" <<'PY'
import struct, sys
module = bytearray(open(sys.argv[1], 'rb').read())
# One note, the first of channel 1, held by its looped sample through 4 positions (30 s).
first = module[1084:1088]
module[1084:2108] = bytes(1024)
module[1084:1088] = first
module[950] = 4
open(sys.argv[2], 'wb').write(module)
open(sys.argv[3], 'wb').write(struct.pack('<480h', *([30000, 30000] * 240)))
PY
start_private_pulseaudio "$work"
tmux -L "$server" new-session -d -s keeper "sleep 3600"
for run in $(seq "$runs"); do
  parec -d heard.monitor --format=s16le --rate=48000 --channels=2 --latency-msec=5 > "$work/heard.raw" &
  record=$!
  tmux -L "$server" new-session -d -s play -x 100 -y 40 "env SDL_AUDIODRIVER=pulseaudio $build/quorvista-play $work/TONE.MOD; sleep 10"
  sleep "2.$((run * 17 % 10))"
  tmux -L "$server" send-keys -t play Space
  pacat --latency-msec=5 --format=s16le --rate=48000 --channels=2 < "$work/click.raw"
  sleep 1
  tmux -L "$server" send-keys -t play q
  sleep 0.5
  kill "$record"
  wait "$record" 2> /dev/null || true
  record=
  tmux -L "$server" kill-session -t play
  python3 - "$work/heard.raw" <<'PY' || true
import struct, sys
data = open(sys.argv[1], 'rb').read()
samples = struct.unpack('<%dh' % (len(data) // 2), data[:len(data) // 4 * 4])
left = samples[0::2]
rate = 48000
click = next((i for i, v in enumerate(left) if v > 29000), None)
if click is None:
    sys.exit('no click heard')
tone_peak = max((abs(v) for v in left[max(click - rate // 2, 0):max(click - rate // 20, 0)]), default=0)
# The tone's end: from there on 20 ms without a sample (the click aside).
at = max(click - rate // 2, 0)
while True:
    window = left[at:at + rate // 50]
    if len(window) < rate // 50:
        sys.exit('no end of the tone found')
    if all(v == 0 or click <= at + k < click + 300 for k, v in enumerate(window)):
        break
    at += 1
print('pause heard %4.0f ms after the click (tone peak %d)' % (1000 * (at - click) / rate, tone_peak))
PY
done
