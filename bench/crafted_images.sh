#!/usr/bin/env bash
# What crafted images cost --check: a Rock Ridge folder of N entries (each name looked up
# among the plain names of the same folder; 28,000 such records come near the 4 MB a folder
# may claim), and N author folders whose records all point at one folder of 60,000 entries
# (plain names, whose records are small: each listed once, or once a record). Best of three
# runs (seconds), and the peak memory of one (MB).
#   bash bench/crafted_images.sh BUILD_FOLDER
set -eu
here=$(cd "$(dirname "$0")" && pwd)
. "$here/check_timing.sh"
start_with_images "${1:-}"
cd "$work"
quiet_player .

# files N FOLDER: N empty files named like modules.
files() { mkdir -p "$2" && (cd "$2" && seq -f 'F%05g.MOD' "$1" | xargs touch); }
# A catalogue line: the path padded to column 38, a title and one last character.
line() { printf '%-38sTitle x\r\n' "$1"; }

# check IMAGE: "seconds MB" of --check over the image, best time of three.
check() {
  local best="" run s
  for run in 1 2 3; do
    s=$( { /usr/bin/time -f '%e %M' "$build/quorvista" --no-config --check --cdrom "D=$1" . > check.log; } 2>&1 | tail -1)
    grep -q '^All is well\.$' check.log || { echo "the check found a problem: $(grep PROBLEM check.log)" >&2; exit 1; }
    if [ -z "$best" ] || awk -v a="${s% *}" -v b="${best% *}" 'BEGIN { exit !(a < b) }'; then best=$s; fi
  done
  awk -v t="${best% *}" -v m="${best#* }" 'BEGIN { printf "%.2f s, %.0f MB", t, m / 1024 }'
}

echo "a folder of N entries:"
for n in 5000 10000 20000 28000; do
  rm -rf disc && mkdir -p disc/MODULES/AUTHORS.A-F/ZOLVIK
  touch disc/MODULES/AUTHORS.A-F/ZOLVIK/AERODROM.MOD
  files "$n" disc/MODULES/AUTHORS.A-F/BIG
  { line 'ZOLVIK\AERODROM.MOD' && line 'BIG\F00001.MOD'; } > VORLANDA.DAT
  genisoimage -quiet -R -J -relaxed-filenames -o disc.iso disc 2> /dev/null
  echo "  $n: $(check disc.iso)"
done

echo "N author folders that are one folder of 60,000 entries:"
rm -rf disc && mkdir -p disc/MODULES/AUTHORS.A-F/ZOLVIK
touch disc/MODULES/AUTHORS.A-F/ZOLVIK/AERODROM.MOD
files 60000 disc/MODULES/AUTHORS.A-F/BIG
for n in 50 100 200; do
  rm -rf disc/MODULES/AUTHORS.A-F/ALIAS*
  line 'ZOLVIK\AERODROM.MOD' > VORLANDA.DAT
  for i in $(seq -w 1 "$n"); do
    mkdir disc/MODULES/AUTHORS.A-F/ALIAS$i
    line "ALIAS$i\\F00001.MOD" >> VORLANDA.DAT
  done
  genisoimage -quiet -relaxed-filenames -o disc.iso disc 2> /dev/null
  python3 "$here/point_folders_at.py" disc.iso MODULES/AUTHORS.A-F ALIAS BIG > /dev/null
  echo "  $n: $(check disc.iso)"
done
