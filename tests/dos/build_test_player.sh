#!/usr/bin/env bash
# Builds TESTPLAY.COM, the DOS test player:  bash tests/dos/build_test_player.sh OUTPUT_FOLDER
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
out=$1
mkdir -p "$out/objects"
include=$(g++ -print-file-name=include)
g++ -std=c++20 -m16 -march=i386 -Os -ffreestanding -nostdlib -nostdinc -isystem "$include" -fno-exceptions \
  -fno-rtti -fno-pic -fno-asynchronous-unwind-tables -fno-stack-protector -fno-builtin -Wall -Wextra \
  -c "$here/test_player.cpp" -o "$out/objects/test_player.o"
g++ -m16 -c "$here/com_start.S" -o "$out/objects/com_start.o"
ld -m elf_i386 -T "$here/com.ld" -o "$out/TESTPLAY.COM" "$out/objects/com_start.o" "$out/objects/test_player.o"
