#!/usr/bin/env bash
# Builds the DOS test programs: TESTPLAY.COM (the test player), TESTRES.COM (the resident test
# program), SCRSTATE.COM (what a program leaves of the display) and DOORTEST.EXE (the door
# commands, with QUORVIST.EXE's start-up and CD-ROM code):
#   bash tests/dos/build_test_programs.sh OUTPUT_FOLDER
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
out=$1
mkdir -p "$out/objects"
dos=$top/platform/dos
source "$dos/compiler_flags.sh"

com() {  # NAME.COM START.S SOURCE.cpp
  local name=$1 start=$2 source=$3
  g++ "${dos_flags[@]}" -fno-builtin -c "$here/$source" -o "$out/objects/${source%.cpp}.o"
  g++ -m16 -c "$here/$start" -o "$out/objects/${start%.S}.o"
  ld -m elf_i386 -T "$here/com.ld" -o "$out/$name" "$out/objects/${start%.S}.o" "$out/objects/${source%.cpp}.o"
}
com TESTPLAY.COM com_start.S test_player.cpp
com TESTRES.COM resident_start.S resident.cpp
com SCRSTATE.COM com_start.S screen_state.cpp

objects=()
for source in "$here/door_probe.cpp" "$top"/cdrom/*.cpp "$dos/dos_contract.cpp" "$dos/buffer_look.cpp"; do
  object="$out/objects/probe_$(basename "$source" .cpp).o"
  g++ "${dos_program_flags[@]}" -c "$source" -o "$object"
  objects+=("$object")
done
g++ "${dos_program_flags[@]}" "${dos_memory_flags[@]}" -c "$dos/memory_routines.cpp" \
  -o "$out/objects/probe_memory_routines.o"
g++ -m16 -c "$dos/startup.S" -o "$out/objects/probe_startup.o"
ld -m elf_i386 -T "$dos/quorvista.ld" --gc-sections -e start -o "$out/DOORTEST.EXE" \
  "$out/objects/probe_startup.o" "${objects[@]}" "$out/objects/probe_memory_routines.o"
