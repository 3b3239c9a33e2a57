#!/usr/bin/env bash
# Random key sequences through the headless program over the demo collection, with its discs
# as a changer and a player that returns at once: every run must end by itself, without a
# crash or a memory error, with exit code 0 (quit) or 255 (the keys ran out).
#   monkey.sh QUORVISTA MAKE_DEMO_COLLECTION PLAYER RUNS
set -u
program=$1
make_demo=$2
player=$3
runs=${4:-2000}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$make_demo" "$work/demo" || exit 1
cp "$player" "$work/demo/PLAYER.EXE"
printf 'PLAYER.EXE\r\n-q\r\n' > "$work/demo/VORLANDA.CFG"
discs="$work/demo/DISC1,$work/demo/DISC2,$work/demo/DISC3,$work/demo/DISC4"

keys=('{Up}' '{Down}' '{Up}' '{Down}' '{PgUp}' '{PgDn}' '{Home}' '{F1}' '\r' '\r' '\r' '\e' '\b' 'm' 'o' 'd' 'a' 'z'
      'k' 'i' 'v' 'e' 'l' 'x' 'P' 'H' 'Q' 'I' '\x00' '\xe9' ' ' '\t')
RANDOM=4242
failures=0
for run in $(seq "$runs"); do
  script=""
  length=$((RANDOM % 40 + 1))
  for _ in $(seq "$length"); do script+=${keys[$((RANDOM % ${#keys[@]}))]}; done
  ASAN_OPTIONS=detect_leaks=0 timeout 20 "$program" --ui headless --clock 23:59:50.00 --cdrom "D=$discs" \
    --keys "$script" "$work/demo" > "$work/out" 2>&1
  status=$?
  if [ "$status" -ne 0 ] && [ "$status" -ne 255 ]; then
    echo "run $run: exit $status with keys '$script'"
    head -5 "$work/out"
    failures=$((failures + 1))
    [ "$failures" -ge 5 ] && break
  fi
done
[ "$failures" -eq 0 ] || exit 1
echo "monkey: $runs runs, each ended with 0 or 255"
