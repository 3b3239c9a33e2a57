#!/usr/bin/env bash
# The resident size of a run given the four demo discs as 650 MB disc images (sparse files),
# as ISO images and as BIN/CUE of raw sectors, against a run given them as folders: a search,
# a play of the module found, the end. Images are read in place, so each should stay within
# 10 MB of the folders.
#   bash bench/image_memory.sh BUILD_FOLDER
set -eu
build=$(cd "${1:-build}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
[ -x /usr/bin/time ] || { echo "needs /usr/bin/time (the Debian package time)" >&2; exit 2; }
command -v genisoimage > /dev/null || { echo "needs genisoimage" >&2; exit 2; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
. "$here/demo_with_marking_player.sh"
make_demo_with_marking_player
folders=() images=() cues=()
for disc in 1 2 3 4; do
  genisoimage -quiet -R -J -o "$work/disc$disc.iso" "$work/demo/DISC$disc"
  python3 "$here/raw_cue.py" "$work/disc$disc.iso" "$work/disc$disc.bin" "$work/disc$disc.cue"
  truncate -s 650M "$work/disc$disc.iso"
  truncate -s $((650 * 1024 * 1024 / 2048 * 2352)) "$work/disc$disc.bin"
  folders+=("$work/demo/DISC$disc")
  images+=("$work/disc$disc.iso")
  cues+=("$work/disc$disc.cue")
done

# The peak resident size of one run, which must have played the module and then run out of
# keys (exit code 255): a run refused at the start would need less memory.
residentKb() {
  rm -f "$work/played"
  XDG_RUNTIME_DIR=$work /usr/bin/time -f '%x %M' -o "$work/time" "$build/quorvista" --ui headless \
    --keys '\rAERODROM\r\r' --cdrom "D=$1" "$work/demo" > "$work/run.log" 2>&1 || true
  local status kb
  read -r status kb < <(tail -1 "$work/time")
  if [ "$status" != 255 ] || [ ! -e "$work/played" ]; then
    echo "the run with $1 ended with $status, the module $([ -e "$work/played" ] || echo "not ")played: $(tail -2 "$work/run.log")" >&2
    exit 1
  fi
  echo "$kb"
}
join() { local IFS=,; echo "$*"; }
asFolders=$(residentKb "$(join "${folders[@]}")")
asImages=$(residentKb "$(join "${images[@]}")")
asCues=$(residentKb "$(join "${cues[@]}")")
echo "four disc folders:          $asFolders KB resident at most"
echo "four 650 MB ISO images:     $asImages KB resident at most"
echo "four 650 MB BIN/CUE (2352): $asCues KB resident at most"
isoDifference=$((asImages - asFolders))
cueDifference=$((asCues - asFolders))
echo "differences:                $isoDifference KB and $cueDifference KB (goal: each within 10240 KB)"
[ "${isoDifference#-}" -le 10240 ] && [ "${cueDifference#-}" -le 10240 ]
