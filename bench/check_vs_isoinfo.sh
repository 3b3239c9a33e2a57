#!/usr/bin/env bash
# quorvista --check over the demo's four discs as disc images, beside isoinfo -R -l over the
# same four ISO images, which only lists their folders: the check reads the folders too,
# and looks for each module of the catalogue in them. Each form of image (ISO files,
# MODE1/2048 cue sheets, MODE1/2352 cue sheets of raw sectors) against the ISO listing.
# Runs alternate between the check of each form and the listing; each figure is the median
# of RUNS runs (default 21), in milliseconds, timed by the shell's clock.
#   bash bench/check_vs_isoinfo.sh BUILD_FOLDER [RUNS]
set -eu
build=$(cd "${1:-build}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
runs=${2:-21}
. "$here/check_timing.sh"
command -v genisoimage > /dev/null && command -v isoinfo > /dev/null || {
  echo "needs genisoimage and isoinfo (Debian package genisoimage)" >&2
  exit 2
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/make_demo_collection" "$work" > /dev/null
quiet_player "$work"
cd "$work"
iso="" cue2048="" cue2352=""
for disc in 1 2 3 4; do
  genisoimage -quiet -R -J -o disc$disc.iso DISC$disc
  cp disc$disc.iso disc$disc-2048.bin
  printf 'FILE "disc%s-2048.bin" BINARY\r\n  TRACK 01 MODE1/2048\r\n    INDEX 01 00:00:00\r\n' $disc > disc$disc-2048.cue
  python3 "$here/raw_cue.py" disc$disc.iso disc$disc-2352.bin disc$disc-2352.cue 0
  iso+=${iso:+,}disc$disc.iso cue2048+=${cue2048:+,}disc$disc-2048.cue cue2352+=${cue2352:+,}disc$disc-2352.cue
done
forms=(iso cue2048 cue2352)
declare -A changer=([iso]=$iso [cue2048]=$cue2048 [cue2352]=$cue2352)
# Images of -R -J names serve the Linux program only, which the verdict says.
for form in "${forms[@]}"; do
  "$build/quorvista" --no-config --check --cdrom "D=${changer[$form]}" . | grep -q '^All is well' || {
    echo "the check does not find the $form discs whole" >&2
    exit 1
  }
done

listing() { for disc in 1 2 3 4; do isoinfo -R -l -i disc$disc.iso; done; }

declare -A times=()
listings=()
for _ in $(seq "$runs"); do
  listings+=("$(elapsed listing)")
  for form in "${forms[@]}"; do
    times[$form]+="$(elapsed "$build/quorvista" --no-config --check --cdrom "D=${changer[$form]}" .) "
  done
done
l=$(printf '%s\n' "${listings[@]}" | median)
printf 'isoinfo -R -l, four ISO images: %.1f ms\n' "$(awk -v l="$l" 'BEGIN { print l / 1000 }')"
for form in "${forms[@]}"; do
  c=$(printf '%s\n' ${times[$form]} | median)
  awk -v f="$form" -v c="$c" -v l="$l" \
    'BEGIN { printf "--check, %-7s: %.1f ms, %.2f x isoinfo (goal for iso: at most 2)\n", f, c / 1000, c / l }'
done
