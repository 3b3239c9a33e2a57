#!/usr/bin/env bash
# The whole headless program doing one search of the demo catalogue, beside grep -c -i -F
# on the same file: the median of 21 runs of each, in milliseconds.
#   bash bench/search_vs_grep.sh BUILD_FOLDER
set -eu
build=${1:-build}
demo=$(mktemp -d)
trap 'rm -rf "$demo"' EXIT
"$build/make_demo_collection" "$demo"
printf 'P.EXE\r\n\r\n' > "$demo/VORLANDA.CFG"

median() {
  local -a times=()
  for _ in $(seq 21); do
    local start end
    start=$(date +%s%N)
    "$@" > /dev/null 2>&1 || true
    end=$(date +%s%N)
    times+=($(( (end - start) / 1000 )))
  done
  printf '%s\n' "${times[@]}" | sort -n | sed -n 11p | awk '{printf "%.2f", $1 / 1000}'
}

echo "one search for \"qxqxqx\" (no hit): $(median "$build/quorvista" --ui headless --keys '\rqxqxqx\r' "$demo") ms"
echo "one search for \"mod\" (500 hits):  $(median "$build/quorvista" --ui headless --keys '\rmod\r' "$demo") ms"
echo "grep -c -i -F qxqxqx:              $(median grep -c -i -F qxqxqx "$demo/VORLANDA.DAT") ms"
echo "grep -c -i -F mod:                 $(median grep -c -i -F mod "$demo/VORLANDA.DAT") ms"
