#!/usr/bin/env bash
# The search's scan on real DOS against a line-by-line scan: SCANTEST.EXE in DOSBox looks for
# a table of texts (blanks first, common letters, CP437 letters, one and two characters, one
# with a Ctrl-Z) through the demo catalogue and through catalogues made to find its faults
# (a character on every line, every kind of line end across the 4 KB reads, a Ctrl-Z behind a
# hit, random bytes); every hit count, line count and hash of the hits must be those of
# tests/support/scan_catalogues.py. Twice: with the table of byte pairs, which must come from
# the free memory and go back to it whole, and as SCANTEST /L, with all the memory taken so
# that the scan goes without it.
#   dos_scan_under_dosbox.sh DOS_BUILD_FOLDER MAKE_DEMO_COLLECTION
set -u
dos=$1 make_demo=$2
work=$(mktemp -d)
trap "[ -n \"${KEEP:-}\" ] && echo kept $work || rm -rf $work" EXIT
"$make_demo" "$work/demo" > /dev/null || exit 1
mkdir -p "$work/c"
cp "$dos/SCANTEST.EXE" "$work/c/"
python3 "$(dirname "$0")/../support/scan_catalogues.py" "$work/demo/VORLANDA.DAT" "$work/c" || exit 1
cat > "$work/dosbox.conf" <<CONF
[dosbox]
memsize=16
[cpu]
core=normal
cycles=max
[autoexec]
mount c $work/c
c:
SCANTEST.EXE
copy SCANS.TXT TABLE.TXT
SCANTEST.EXE /L
copy SCANS.TXT STRINGS.TXT
exit
CONF
# DOSBox draws nowhere: the program writes its findings to a file.
SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy timeout 600 dosbox -conf "$work/dosbox.conf" -exit > "$work/dosbox.log" 2>&1
failures=0
for run in TABLE STRINGS; do
  [ -s "$work/c/$run.TXT" ] || { echo "FAIL: SCANTEST wrote no $run.TXT"; cat "$work/dosbox.log"; exit 1; }
  tr -d '\r' < "$work/c/$run.TXT" > "$work/$run.found"
done
taken=$(sed -n 's/^taken \([0-9]*\) paragraphs$/\1/p' "$work/STRINGS.found")
# The table needs 4,096 paragraphs; after SCANTEST /L took its memory DOS must have none.
if [ -z "$taken" ] || [ "$taken" -lt 4096 ]; then
  echo "FAIL: SCANTEST /L took ${taken:-no} paragraphs, too few to leave the scan without its table"
  failures=$((failures + 1))
fi
sed -i '/^taken /d' "$work/STRINGS.found"
# The table's 4,096 paragraphs and their block's header are taken from the largest free block
# at the first scan and given back whole.
read -r before after back <<< "$(sed -n 's/^free before \([0-9]*\) after \([0-9]*\) given back \([0-9]*\)$/\1 \2 \3/p' "$work/TABLE.found")"
if [ -z "${back:-}" ] || [ "$after" != $((before - 4097)) ] || [ "$back" != "$before" ]; then
  echo "FAIL: the largest free block before the scans, after them and once the table was given back: ${before:-?} ${after:-?} ${back:-?}"
  failures=$((failures + 1))
fi
sed -i '/^free before /d' "$work/TABLE.found"
for run in TABLE STRINGS; do
  if ! diff "$work/c/EXPECTED.TXT" "$work/$run.found" > "$work/$run.diff"; then
    echo "FAIL: the scan $([ $run = TABLE ] && echo with || echo without) its table differs from the line-by-line scan:"
    head -20 "$work/$run.diff"
    failures=$((failures + 1))
  fi
done
[ "$failures" = 0 ] && echo "DOS scan: $(wc -l < "$work/c/EXPECTED.TXT") searches alike with and without the table"
exit "$failures"
