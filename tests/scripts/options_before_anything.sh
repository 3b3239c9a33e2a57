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
# No configuration file of the user's takes part, unless a case writes one here.
export XDG_CONFIG_HOME="$work/config"
mkdir -p "$XDG_CONFIG_HOME/quorvista"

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

# A line of the configuration file that cannot be taken: named with its file and number,
# exit code 2, nothing written.
printf '# the drives\n--ui headless\n--cdrom-version two\n' > "$XDG_CONFIG_HOME/quorvista/config"
rm -rf "$work/demo" && mkdir "$work/demo"
"$program" --demo "$work/demo" > /dev/null 2> "$work/err" < /dev/null
code=$?
want="quorvista: $XDG_CONFIG_HOME/quorvista/config, line 3: --cdrom-version takes X.YY in digits (such as 2.23), not \"two\" (see --help)"
[ $code -eq 2 ] && [ "$(cat "$work/err")" = "$want" ] || fail "a bad configuration line: exit $code, said \"$(cat "$work/err")\""
[ -z "$(ls -A "$work/demo")" ] || fail "a bad configuration line: wrote into the demo folder"
# The file's options take part in a run, the command line's over them.
printf -- '--ui headless\n--keys \\e\n' > "$XDG_CONFIG_HOME/quorvista/config"
"$program" "$sample" > /dev/null 2> "$work/err" < /dev/null
code=$?
[ $code -eq 0 ] || fail "a run with --ui headless --keys \\e from the file: exit $code, said \"$(cat "$work/err")\""
"$program" --keys 'x' "$sample" > /dev/null 2>&1 < /dev/null
code=$?
[ $code -eq 255 ] || fail "--keys on the command line over the file's: exit $code, want 255"
"$program" --no-config --ui headless --keys 'x' "$sample" > /dev/null 2>&1 < /dev/null
[ $? -eq 255 ] || fail "--no-config: the file's keys were read"
rm "$XDG_CONFIG_HOME/quorvista/config"

# A folder without the catalogue: the system's message and exit code, then one line of ours.
mkdir "$work/empty"
"$program" --ui headless "$work/empty" > "$work/out" 2> "$work/err" < /dev/null
code=$?
[ $code -eq 1 ] || fail "no catalogue: exit $code, want 1"
[ "$(cat "$work/out")" = "Base de données VORLANDA.DAT introuvable" ] || fail "no catalogue: printed \"$(cat "$work/out")\""
[ "$(wc -l < "$work/err")" -eq 1 ] && grep -q -- "--demo.*--check.*--help" "$work/err" ||
  fail "no catalogue: said \"$(cat "$work/err")\""

# A FIFO named VORLANDA.DAT would hold the system up for good: refused at once.
cp "$sample/VORLANDA.CFG" "$work/empty/"
mkfifo "$work/empty/VORLANDA.DAT"
timeout 20 "$program" --ui headless --keys '\e' "$work/empty" > /dev/null 2> "$work/err" < /dev/null
code=$?
[ $code -eq 1 ] && grep -q "VORLANDA.DAT (.*) is a FIFO, not a file" "$work/err" ||
  fail "a FIFO for the catalogue: exit $code, said \"$(cat "$work/err")\""
timeout 20 "$program" --check "$work/empty" > "$work/out" 2>&1 < /dev/null
code=$?
[ $code -eq 1 ] && grep -q "PROBLEM: VORLANDA.DAT (.*) is a FIFO, not a file" "$work/out" ||
  fail "--check on a FIFO for the catalogue: exit $code, said \"$(head -5 "$work/out")\""

[ $failures -eq 0 ] && echo "all refused before anything was written" || exit 1
