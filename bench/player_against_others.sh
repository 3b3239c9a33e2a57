#!/usr/bin/env bash
# quorvista-play against openmpt123 and xmp (Debian's packages; the benchmark's alone, no
# test needs them), on the demo's AERODROM.MOD played 16 times over (16 positions, 2:03):
# - CPU while playing the whole module in real time, each in a tmux pane of 100x40, to the
#   same PulseAudio server (one of our own, a null sink): quorvista-play with its pattern
#   view, through SDL; openmpt123 through its PulseAudio output, in its default display
#   and with its pattern, progress and meters; xmp through PulseAudio. The server's CPU
#   over each play (from /proc) is counted beside the player's: a stream that makes the
#   server wake often costs there. The goal: no more CPU than openmpt123, server and all.
# - render speed to a WAV file of the same module played 128 times over (16:23), and the
#   peak resident size of each run.
#   bash bench/player_against_others.sh BUILD_FOLDER [play|render]   (both by default; the plays take 8 minutes)
set -eu
build=$(cd "${1:-build}" && pwd)
part=${2:-both}
for tool in /usr/bin/time openmpt123 xmp pulseaudio tmux; do
  command -v "$tool" > /dev/null || { echo "needs $tool (apt-get install time openmpt123 xmp pulseaudio tmux)" >&2; exit 2; }
done
work=$(mktemp -d)
server=quorvista-bench-$$
source "$(dirname "$0")/../tests/scripts/private_pulseaudio.sh"
trap 'tmux -L "$server" kill-server 2>/dev/null; stop_private_pulseaudio; rm -rf "$work"' EXIT
"$build/make_demo_collection" "$work/demo" > /dev/null
module=$work/LONG.MOD
cp "$work/demo/DISC1/MODULES/AUTHORS.A-F/ZOLVIK/AERODROM.MOD" "$module"
# 16 positions, all of them pattern 0; and 128 for the renders.
printf '\020' | dd of="$module" bs=1 seek=950 conv=notrunc status=none
longer=$work/LONGER.MOD
cp "$module" "$longer"
printf '\200' | dd of="$longer" bs=1 seek=950 conv=notrunc status=none
start_private_pulseaudio "$work"
tmux -L "$server" new-session -d -s keeper "sleep 3600"
format='%U %S %e %M'

report() {
  # user and system seconds, elapsed seconds, largest resident set in KB
  awk -v name="$1" '{ printf "%-44s %5.2f %% of a core (user %.2f s, system %.2f s over %.2f s), %6d KB resident\n",
                      name, 100 * ($1 + $2) / $3, $1, $2, $3, $4 }' "$2"
}

# The sound server's user and system time so far, in clock ticks.
server_ticks() { awk '{ print $14 + $15 }' "/proc/$pulse_pid/stat"; }

play() {
  local name=$1
  shift
  rm -f "$work/time"
  local before
  before=$(server_ticks)
  tmux -L "$server" new-session -d -s play -x 100 -y 40 \
    "/usr/bin/time -f '$format' -o $work/time $*"
  for _ in $(seq 1500); do [ -s "$work/time" ] && break; sleep 0.1; done
  local served=$(($(server_ticks) - before))
  tmux -L "$server" kill-session -t play 2>/dev/null || true
  report "$name" "$work/time"
  awk -v ticks="$served" -v hz="$(getconf CLK_TCK)" '{ player = 100 * ($1 + $2) / $3; server = 100 * ticks / hz / $3
      printf "  %-42s %5.2f %% of a core; player and server %5.2f %%\n", "the PulseAudio server meanwhile", server, player + server }' \
    "$work/time"
}

if [ "$part" != render ]; then
  echo "Playing $(basename "$module") (2:03) whole in real time, in a tmux pane of 100x40, to PulseAudio:"
  play "quorvista-play (SDL, pattern view)" "env SDL_AUDIODRIVER=pulseaudio $build/quorvista-play $module"
  play "openmpt123 --ui (its default display)" "openmpt123 --driver pulseaudio --ui $module"
  play "openmpt123 --ui --pattern --progress --meters" \
    "openmpt123 --driver pulseaudio --ui --pattern --progress --meters --channel-meters $module"
  play "xmp -d pulseaudio" "xmp -d pulseaudio $module"
fi
[ "$part" != play ] || exit 0

render() {
  local name=$1
  shift
  /usr/bin/time -f "$format" -o "$work/time" "$@" < /dev/null > /dev/null 2>&1
  report "$name" "$work/time"
}
echo "Rendering $(basename "$longer") (16:23) to a WAV file, 16-bit stereo:"
render "quorvista-play --render (48 kHz)" "$build/quorvista-play" --render "$work/ours.wav" "$longer"
render "quorvista-play --render - (48 kHz, a pipe)" sh -c "'$build/quorvista-play' --render - '$longer' | cat > /dev/null"
render "openmpt123 --render --no-float (48 kHz)" openmpt123 --render --no-float --force "$longer"
render "xmp -f 48000 -o" xmp -f 48000 -o "$work/xmp.wav" "$longer"
ls -l "$work"/*.wav | awk '{ print "  " $5 " bytes  " $NF }'
