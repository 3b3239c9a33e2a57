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
include=$(g++ -print-file-name=include)
flags=(-std=c++20 -m16 -march=i386 -Os -ffreestanding -nostdlib -nostdinc -isystem "$include" -fno-exceptions
       -fno-rtti -fno-pic -fno-asynchronous-unwind-tables -fno-stack-protector -Wall -Wextra)

com() {  # NAME.COM START.S SOURCE.cpp
  local name=$1 start=$2 source=$3
  g++ "${flags[@]}" -fno-builtin -c "$here/$source" -o "$out/objects/${source%.cpp}.o"
  g++ -m16 -c "$here/$start" -o "$out/objects/${start%.S}.o"
  ld -m elf_i386 -T "$here/com.ld" -o "$out/$name" "$out/objects/${start%.S}.o" "$out/objects/${source%.cpp}.o"
}
com TESTPLAY.COM com_start.S test_player.cpp
com TESTRES.COM resident_start.S resident.cpp
com SCRSTATE.COM com_start.S screen_state.cpp

dos=$top/platform/dos
exe_flags=("${flags[@]}" -I "$top" -fno-threadsafe-statics -ffunction-sections -fdata-sections)
objects=()
for source in "$here/door_probe.cpp" "$top"/cdrom/*.cpp "$dos/dos_contract.cpp"; do
  object="$out/objects/probe_$(basename "$source" .cpp).o"
  g++ "${exe_flags[@]}" -c "$source" -o "$object"
  objects+=("$object")
done
g++ "${exe_flags[@]}" -fno-builtin -fno-tree-loop-distribute-patterns -c "$dos/memory_routines.cpp" \
  -o "$out/objects/probe_memory_routines.o"
g++ -m16 -c "$dos/startup.S" -o "$out/objects/probe_startup.o"
ld -m elf_i386 -T "$dos/quorvista.ld" --gc-sections -e start -o "$out/DOORTEST.EXE" \
  "$out/objects/probe_startup.o" "${objects[@]}" "$out/objects/probe_memory_routines.o"
