#!/usr/bin/env bash
# Runs each fuzz target for the given seconds from its seed corpus; a crash fails the run
# and leaves its input in fuzz/findings/. A target that is missing, or that ends without the
# summary line of a finished run, fails it too.
#   bash fuzz/run.sh BUILD_FOLDER [SECONDS]
set -eu
build=$1
seconds=${2:-10}
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$here/findings"
corpus=
log=
trap 'rm -rf "$corpus" "$log"' EXIT
for target in catalogue dos_path input_decoder cdrom_extension disc_image player_text search; do
  binary=$build/${target}_fuzz
  if [ ! -x "$binary" ]; then
    echo "$target: no fuzz target at $binary (configure with clang and -DQUORVISTA_FUZZ=ON)"
    exit 1
  fi
  # An image needs room for a few sectors of 2048 bytes.
  max_len=4096
  [ "$target" = disc_image ] && max_len=65536
  corpus=$(mktemp -d)
  log=$(mktemp)
  cp "$here/seeds/$target"/* "$corpus/"
  echo "fuzzing $target for ${seconds}s"
  status=0
  "$binary" -max_total_time="$seconds" -max_len="$max_len" -artifact_prefix="$here/findings/$target-" \
    -print_final_stats=0 "$corpus" > "$log" 2>&1 || status=$?
  grep -E '^(#[0-9]+[[:space:]]+DONE|Done [0-9]+ runs|==[0-9]+==ERROR|SUMMARY)' "$log" || true
  finished=$(grep -c -E '^Done [0-9]+ runs' "$log" || true)
  rm -rf "$corpus" "$log"
  if [ "$status" -ne 0 ]; then echo "$target: a crash (exit $status), input kept in fuzz/findings/"; exit 1; fi
  if [ "$finished" -eq 0 ]; then echo "$target: ended without the summary of a finished run"; exit 1; fi
done
echo "fuzzing: no crash"
