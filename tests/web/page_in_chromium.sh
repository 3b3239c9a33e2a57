#!/bin/bash
# The page in headless Chromium against the Linux program's pictures (page_in_chromium.js).
#   page_in_chromium.sh LINUX_PROGRAM WEB_BUILD_FOLDER [OUTPUT_FOLDER]
set -euo pipefail
linux=$(realpath "$1")
build=$(realpath "$2")
here=$(dirname "$(realpath "$0")")
work=$(mktemp -d "${TMPDIR:-/tmp}/page-in-chromium.XXXXXX")
trap 'rm -rf "$work"' EXIT
output=${3:-$work/output}
mkdir -p "$output"

"$linux" --demo "$work/demo" --ui headless --keys '' > /dev/null 2>&1 || true
mkdir "$work/program"
cp "$work/demo/VORLANDA.DAT" "$work/program/"
printf 'PLAY.SH\r\n\r\n' > "$work/program/VORLANDA.CFG"
printf '#!/bin/sh\nexit 0\n' > "$work/program/PLAY.SH"
chmod +x "$work/program/PLAY.SH"
changer="D=$work/demo/DISC1,$work/demo/DISC2,$work/demo/DISC3,$work/demo/DISC4"
picture() {
    "$linux" --ui headless --cdrom "$changer" --keys "$2" --png "$work/$1.png" "$work/program" > /dev/null 2>&1 || true
    [ -s "$work/$1.png" ]
}
picture title ''
picture list '\rbrodu\r'
picture list_after_play '\rbrodu\r\r'
for disc in 1 2 3 4; do
    genisoimage -quiet -relaxed-filenames -o "$work/disc$disc.iso" "$work/demo/DISC$disc" 2> /dev/null
done
mkdir "$work/folder"
cp "$work/demo/VORLANDA.DAT" "$work"/disc{1,2,3,4}.iso "$work/folder/"
# The player a Linux owner configures, a script for /bin/sh: the page never runs it.
printf 'PLAY.SH\r\n\r\n' > "$work/folder/VORLANDA.CFG"
cp "$work/program/PLAY.SH" "$work/folder/"
# What --check finds on the four images, for the page's --check over the same files picked.
"$linux" --check --cdrom "D=$work/disc1.iso,$work/disc2.iso,$work/disc3.iso,$work/disc4.iso" "$work/folder" \
    2> /dev/null | grep 'is disc' | sed "s|$work/||" > "$work/check.txt" || true
node "$here/page_in_chromium.js" "$build/npm" "$build/site" "$work" "$output" "$work/folder" "$work"/disc{1,2,3,4}.iso
