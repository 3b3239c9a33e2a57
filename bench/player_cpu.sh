#!/usr/bin/env bash
# quorvista-play's CPU over a whole demo module (7.68 s), measured with /usr/bin/time: drawing
# its screen in a tmux pane (100x30), and with its output going nowhere; with the sound
# device SDL finds (if there is none, the module plays on in silence, decoded all the same),
# with SDL's disk driver (a device that takes the sound in real time, here into /dev/null)
# and with SDL's dummy driver. The goal is under 5 % of one core.
#   bash bench/player_cpu.sh BUILD_FOLDER
set -eu
build=$(cd "${1:-build}" && pwd)
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (the Debian package time)" >&2; exit 2; }
work=$(mktemp -d)
session=quorvista-bench-$$
trap 'tmux kill-session -t "$session" 2>/dev/null; rm -rf "$work"' EXIT
"$build/make_demo_collection" "$work/demo" > /dev/null
module=$work/demo/DISC1/MODULES/AUTHORS.A-F/ZOLVIK/AERODROM.MOD
format='%U %S %e %M'

report() {
  # user and system seconds, elapsed seconds, largest resident set in KB
  awk -v name="$1" '{ printf "%-34s %5.2f %% of a core (user %.2f s, system %.2f s over %.2f s), %d KB resident\n",
                      name, 100 * ($1 + $2) / $3, $1, $2, $3, $4 }' "$2"
}

export SDL_DISKAUDIOFILE=/dev/null
for driver in "" disk dummy; do
  label=${driver:-default}
  rm -f "$work/time"
  tmux new-session -d -s "$session" -x 100 -y 30 \
    "SDL_AUDIODRIVER=$driver /usr/bin/time -f '$format' -o $work/time $build/quorvista-play $module"
  for _ in $(seq 300); do [ -s "$work/time" ] && break; sleep 0.1; done
  tmux kill-session -t "$session" 2>/dev/null || true
  report "in a tmux pane, driver $label:" "$work/time"

  SDL_AUDIODRIVER=$driver /usr/bin/time -f "$format" -o "$work/time" "$build/quorvista-play" "$module" \
    < /dev/null > /dev/null
  report "output to /dev/null, driver $label:" "$work/time"
done
