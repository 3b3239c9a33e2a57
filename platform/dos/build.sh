#!/usr/bin/env bash
# Builds QUORVIST.EXE, the real DOS program, from the core sources that CMake lists (paths
# from the top of the tree); the build runs it so:
#   bash platform/dos/build.sh OUTPUT_FOLDER CORE_SOURCE...
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
out=$1
shift
mkdir -p "$out/objects"
source "$here/compiler_flags.sh"
objects=()
for source in "${@/#/$top/}" "$here/dos_contract.cpp" "$here/candidate_scan.cpp"; do
  object="$out/objects/$(basename "$(dirname "$source")")_$(basename "$source" .cpp).o"
  g++ "${dos_program_flags[@]}" -c "$source" -o "$object"
  objects+=("$object")
done
g++ "${dos_program_flags[@]}" "${dos_memory_flags[@]}" -c "$here/memory_routines.cpp" -o "$out/objects/memory_routines.o"
g++ -m16 -c "$here/startup.S" -o "$out/objects/startup.o"
ld -m elf_i386 -T "$here/quorvista.ld" --gc-sections -e start -o "$out/QUORVIST.EXE" \
  "$out/objects/startup.o" "${objects[@]}" "$out/objects/memory_routines.o" -Map "$out/QUORVIST.map"
