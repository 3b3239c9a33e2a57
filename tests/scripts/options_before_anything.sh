#!/usr/bin/env bash
# Every option is looked at before anything is written or run: a refused one leaves the demo
# folder as it was (missing, or empty), says why on one line with "(see --help)", and ends
# with exit code 2. A screen that cannot be written at the end fails the run.
#   options_before_anything.sh QUORVISTA SAMPLE_FOLDER
set -u
program=$1
sample=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# reason | options after --demo DIR (DIR is $work/demo, made empty first)
while IFS='|' read -r reason words; do
  rm -rf "$work/demo" && mkdir "$work/demo"
  eval "set -- $words"
  "$program" --demo "$work/demo" "$@" > "$work/out" 2> "$work/err" < /dev/null
  code=$?
  name="--demo DIR $words"
  [ $code -eq 2 ] || fail "$name: exit $code, want 2"
  [ "$(cat "$work/err")" = "quorvista: $reason (see --help)" ] || fail "$name: said \"$(cat "$work/err")\""
  [ -z "$(ls -A "$work/demo")" ] || fail "$name: wrote $(ls -A "$work/demo" | head -3 | tr '\n' ' ')"
done <<'TABLE'
--keys: unknown escape \q|--ui headless --keys '\q'
no such folder or disc image: /nonexistent|--cdrom E=/nonexistent
not a folder: /nonexistent|--drive F=/nonexistent
drive E: is given twice|--cdrom E=/tmp --drive E=/tmp
--demo brings its own drive D:|--cdrom D=/tmp
drive C: is the program folder (give it as FOLDER)|--drive C=/tmp
--dump: cannot write /nonexistent/screen.bin|--ui headless --dump /nonexistent/screen.bin
--png: cannot write /nonexistent/screen.png|--ui headless --png /nonexistent/screen.png
the terminal front-end needs a terminal; use --ui headless|--ui terminal
--keys belongs to headless runs (--ui headless)|--ui terminal --keys '\r'
TABLE

# The screen is written at the end; a device that takes nothing fails the run there.
for option in --dump --png; do
  "$program" --ui headless --keys '\e' "$option" /dev/full "$sample" > /dev/null 2> "$work/err"
  code=$?
  [ $code -eq 1 ] || fail "$option /dev/full: exit $code, want 1"
  grep -q "cannot write /dev/full" "$work/err" || fail "$option /dev/full: said \"$(cat "$work/err")\""
done
"$program" --ui headless --keys '\e' --dump "$work/screen.bin" "$sample" > /dev/null 2>&1
code=$?
[ $code -eq 0 ] && [ "$(stat -c %s "$work/screen.bin")" -eq 4000 ] || fail "--dump to a new file: exit $code"

[ $failures -eq 0 ] && echo "all refused before anything was written" || exit 1
