#!/usr/bin/env bash
# Builds the DOS test programs: TESTPLAY.COM (the test player), TESTRES.COM (the resident test
# program), SCRSTATE.COM (what a program leaves of the display), DOORTEST.EXE (the door
# commands, with QUORVIST.EXE's start-up and CD-ROM code) and SCANTEST.EXE (the search's scan,
# with QUORVIST.EXE's start-up and text file code):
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

# An .EXE of QUORVIST.EXE's start-up and contract with a probe in place of the system.
exe() {  # NAME.EXE PREFIX SOURCE...
  local name=$1 prefix=$2
  shift 2
  local objects=()
  for source in "$@" "$dos/dos_contract.cpp" "$dos/candidate_scan.cpp"; do
    local object="$out/objects/${prefix}_$(basename "$source" .cpp).o"
    g++ "${dos_program_flags[@]}" -c "$source" -o "$object"
    objects+=("$object")
  done
  g++ "${dos_program_flags[@]}" "${dos_memory_flags[@]}" -c "$dos/memory_routines.cpp" \
    -o "$out/objects/${prefix}_memory_routines.o"
  g++ -m16 -c "$dos/startup.S" -o "$out/objects/${prefix}_startup.o"
  ld -m elf_i386 -T "$dos/quorvista.ld" --gc-sections -e start -o "$out/$name" \
    "$out/objects/${prefix}_startup.o" "${objects[@]}" "$out/objects/${prefix}_memory_routines.o"
}
exe DOORTEST.EXE probe "$here/door_probe.cpp" "$here/probe_record.cpp" "$top"/cdrom/*.cpp
exe SCANTEST.EXE scan "$here/scan_probe.cpp" "$here/probe_record.cpp" "$top/common/text_file.cpp" "$top/common/catalogue_scan.cpp"
