#!/bin/bash
# The browser's program, run in node, against the Linux program on a table of key scripts
# and collections: the screen at the end (--dump) byte for byte, the exit code, and the
# modules played.
#   wasm_against_linux.sh LINUX_PROGRAM SITE_FOLDER
set -euo pipefail
linux=$(realpath "$1")
site=$(realpath "$2")
runner=$(dirname "$(realpath "$0")")/../../platform/web/run_in_node.js
work=$(mktemp -d "${TMPDIR:-/tmp}/wasm-against-linux.XXXXXX")
[ -n "${KEEP_WORK:-}" ] || trap 'rm -rf "$work"' EXIT

"$linux" --demo "$work/demo" --ui headless --keys '' > /dev/null 2>&1 || true
# A program folder of its own whose player writes down the module it is given.
mkdir "$work/program"
cp "$work/demo/VORLANDA.DAT" "$work/program/"
printf 'PLAY.SH\r\n\r\n' > "$work/program/VORLANDA.CFG"
printf '#!/bin/sh\nfor argument; do echo "played ${argument##*/}"; done >> "%s/linux-played"\n' "$work" \
    > "$work/program/PLAY.SH"
chmod +x "$work/program/PLAY.SH"
for disc in 1 2 3 4; do
    genisoimage -quiet -relaxed-filenames -o "$work/disc$disc.iso" "$work/demo/DISC$disc" 2> /dev/null
done
# Disc 2 also as a cue sheet with its .bin of raw MODE1/2352 sectors.
python3 - "$work/disc2.iso" "$work/disc2.bin" "$work/disc2.cue" <<'PYTHON'
import sys
iso, bin_path, cue = sys.argv[1:]
data = open(iso, 'rb').read()
with open(bin_path, 'wb') as out:
    for sector in range(len(data) // 2048):
        frame = 150 + sector
        header = bytes([frame // 4500 // 16 * 6 + frame // 4500, 0, 0, 1])
        minute, second, part = frame // 4500, frame // 75 % 60, frame % 75
        bcd = lambda value: value // 10 * 16 + value % 10
        header = bytes([bcd(minute), bcd(second), bcd(part), 1])
        out.write(b'\x00' + b'\xff' * 10 + b'\x00' + header + data[sector * 2048:(sector + 1) * 2048] + bytes(288))
open(cue, 'w').write('FILE "disc2.bin" BINARY\n  TRACK 01 MODE1/2352\n    INDEX 01 00:00:00\n')
PYTHON

folders="D=$work/demo/DISC1,$work/demo/DISC2,$work/demo/DISC3,$work/demo/DISC4"
images="D=$work/disc1.iso,$work/disc2.iso,$work/disc3.iso,$work/disc4.iso"
raw="D=$work/disc1.iso,$work/disc2.cue,$work/disc3.iso,$work/disc4.iso"

# name | drives | keys (ARNNEM is on disc 4 alone, MEVID on disc 3, the second OXZUM on disc 2)
cases=(
    "title|$folders|"
    "menu_moves|$folders|{Down}{Down}{Up}"
    "quit|$folders|\\e"
    "search_prompt|$folders|\\r"
    "search_typed|$folders|\\rbrodu"
    "search_list|$folders|\\rbrodu\\r"
    "search_none|$folders|\\rqqqqqq\\r"
    "search_page_down|$folders|\\rch\\r{PgDn}{PgDn}{Down}"
    "search_accents|$folders|\\r\\x82t\\x82\\r"
    "play_from_list|$folders|\\rbrodu\\r\\r"
    "disc_request|$folders|\\rarnnem\\r\\r"
    "disc_request_answered|$folders|\\rarnnem\\r\\r "
    "random_play|$folders|{Down}\\r"
    "images_search|$images|\\rbrodu\\r\\r"
    "images_disc_request|$images|\\rmevid\\r\\r"
    "images_disc_request_answered|$images|\\rmevid\\r\\r "
    "images_random_play|$images|{Down}\\r"
    "raw_cue_disc_two|$raw|\\roxzum\\r{Down}\\r "
)
failures=0
for entry in "${cases[@]}"; do
    IFS='|' read -r name drives keys <<< "$entry"
    arguments=(--ui headless --clock 10:00:00.00 --cdrom "$drives" --keys "$keys")
    : > "$work/linux-played"
    set +e
    "$linux" "${arguments[@]}" --dump "$work/$name.linux" "$work/program" > /dev/null 2> "$work/$name.linux-err"
    linux_code=$?
    node "$runner" "$site" --mount "$work" -- "${arguments[@]}" --dump "$work/$name.wasm" "$work/program" \
        > /dev/null 2> "$work/$name.wasm-err"
    wasm_code=$?
    set -e
    grep '^played ' "$work/$name.wasm-err" | sed 's/ (.*//' > "$work/$name.wasm-played" || true
    if [ "$linux_code" != "$wasm_code" ]; then
        echo "$name: exit code $wasm_code in node, $linux_code on Linux"; cat "$work/$name.wasm-err"; failures=$((failures + 1))
    elif ! cmp -s "$work/$name.linux" "$work/$name.wasm"; then
        echo "$name: the screens differ"; failures=$((failures + 1))
    elif ! diff "$work/linux-played" "$work/$name.wasm-played"; then
        echo "$name: other modules played"; failures=$((failures + 1))
    else
        echo "$name: same (exit code $linux_code, $(wc -l < "$work/linux-played") played)"
    fi
done
# --check of each set of discs: what both say of the CD-ROM drive, line for line (of the
# program folder they differ: the browser's player is the page's, not PLAY.SH).
drive_findings() { sed -n '/^CD-ROM drive/,$p' | grep -v 'problem\|All is well' || true; }
for entry in "folders|$folders" "images|$images" "raw_cue|$raw"; do
    IFS='|' read -r name drives <<< "$entry"
    # Their exit codes differ with the program folder's findings.
    "$linux" --check --cdrom "$drives" "$work/program" 2> /dev/null > "$work/check-$name.linux-all" || true
    node "$runner" "$site" --mount "$work" -- --check --cdrom "$drives" "$work/program" 2> /dev/null \
        > "$work/check-$name.wasm-all" || true
    drive_findings < "$work/check-$name.linux-all" > "$work/check-$name.linux"
    drive_findings < "$work/check-$name.wasm-all" > "$work/check-$name.wasm"
    if [ "$(grep -c 'is disc' "$work/check-$name.linux")" != 4 ]; then
        echo "check_$name: the Linux program does not find the four discs"; failures=$((failures + 1))
    elif ! diff "$work/check-$name.linux" "$work/check-$name.wasm"; then
        echo "check_$name: --check says other things of the discs"; failures=$((failures + 1))
    else
        echo "check_$name: same findings of the four discs"
    fi
done
[ "$failures" = 0 ]
