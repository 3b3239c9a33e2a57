#!/usr/bin/env bash
# --check over the demo's four discs, and a search and play of a module in a folder of
# several sectors (AUTHORS.A-F on disc 1), from each image form against the same from disc
# folders: the best of five runs of each, and its ratio to the folders'.
#   bash bench/image_forms.sh BUILD_FOLDER
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/check_timing.sh"
start_with_images "${1:-}"
. "$here/demo_with_marking_player.sh"
make_demo_with_marking_player

# The changer for a form: a comma-separated list of the four discs.
make_form() {
  local form=$1 list="" disc made
  mkdir -p "$work/$form"
  for disc in 1 2 3 4; do
    made=$work/$form/disc$disc.iso
    case $form in
      folders) made=$work/demo/DISC$disc ;;
      rock-ridge) genisoimage -quiet -R -J -o "$made" "$work/demo/DISC$disc" ;;
      plain-names) genisoimage -quiet -relaxed-filenames -o "$made" "$work/demo/DISC$disc" 2> /dev/null ;;
      iso-level-4) genisoimage -quiet -iso-level 4 -o "$made" "$work/demo/DISC$disc" 2> /dev/null ;;
      cue-2048)
        genisoimage -quiet -R -J -o "$work/$form/disc$disc.bin" "$work/demo/DISC$disc"
        printf 'FILE "disc%s.bin" BINARY\r\n  TRACK 01 MODE1/2048\r\n    INDEX 01 00:00:00\r\n' $disc \
          > "$work/$form/disc$disc.cue"
        made=$work/$form/disc$disc.cue ;;
      cue-2352 | mixed-mode)
        genisoimage -quiet -R -J -o "$made" "$work/demo/DISC$disc"
        python3 "$here/raw_cue.py" "$made" "$work/$form/disc$disc.bin" "$work/$form/disc$disc.cue" \
          "$([ $form = mixed-mode ] && echo 3000 || echo 0)"
        rm "$made"
        made=$work/$form/disc$disc.cue ;;
    esac
    list+=${list:+,}$made
  done
  echo "$list"
}

# The best wall time of five runs of the command, in milliseconds.
best_ms() {
  local best="" run us
  for run in 1 2 3 4 5; do
    us=$(elapsed "$@")
    if [ -z "$best" ] || [ "$us" -lt "$best" ]; then best=$us; fi
  done
  echo $((best / 1000))
}

printf '%-12s %12s %8s %16s %8s\n' form "--check ms" ratio "search+play ms" ratio
for form in folders rock-ridge plain-names iso-level-4 cue-2048 cue-2352 mixed-mode; do
  changer=$(make_form $form)
  if ! "$build/quorvista" --check --cdrom "D=$changer" "$work/demo" > "$work/check.log"; then
    echo "--check did not find the $form discs whole: $(tail -3 "$work/check.log")" >&2
    exit 1
  fi
  rm -f "$work/played"
  "$build/quorvista" --ui headless --keys '\rAERODROM\r\r' --cdrom "D=$changer" "$work/demo" > /dev/null 2>&1 || true
  [ -e "$work/played" ] || { echo "no play from the $form discs" >&2; exit 1; }
  check=$(best_ms "$build/quorvista" --check --cdrom "D=$changer" "$work/demo")
  play=$(best_ms "$build/quorvista" --ui headless --keys '\rAERODROM\r\r' --cdrom "D=$changer" "$work/demo")
  if [ $form = folders ]; then folderCheck=$check folderPlay=$play; fi
  printf '%-12s %12s %8s %16s %8s\n' $form "$check" \
    "$(awk "BEGIN { printf \"%.2f\", $check / ($folderCheck > 0 ? $folderCheck : 1) }")" "$play" \
    "$(awk "BEGIN { printf \"%.2f\", $play / ($folderPlay > 0 ? $folderPlay : 1) }")"
  [ $form = folders ] || rm -rf "${work:?}/$form"
done
