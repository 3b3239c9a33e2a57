#!/usr/bin/env bash
# Runs each fuzz target for the given seconds from its seed corpus; a crash fails the run
# and leaves its input in fuzz/findings/.
#   bash fuzz/run.sh BUILD_FOLDER [SECONDS]
set -eu
build=$1
seconds=${2:-10}
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$here/findings"
for target in catalogue dos_path input_decoder cdrom_extension disc_image player_text search; do
  # An image needs room for a few sectors of 2048 bytes.
  max_len=4096
  [ "$target" = disc_image ] && max_len=65536
  corpus=$(mktemp -d)
  cp "$here/seeds/$target"/* "$corpus/"
  echo "fuzzing $target for ${seconds}s"
  "$build/${target}_fuzz" -max_total_time="$seconds" -max_len="$max_len" -artifact_prefix="$here/findings/$target-" \
    -print_final_stats=0 "$corpus" 2>&1 | grep -E '^(#[0-9]+ *DONE|==[0-9]+==ERROR|SUMMARY)' || true
  status=${PIPESTATUS[0]}
  rm -rf "$corpus"
  if [ "$status" -ne 0 ]; then echo "$target: a crash, input kept in fuzz/findings/"; exit 1; fi
done
echo "fuzzing: no crash"
