# The g++ flags of the real DOS program, sourced by every script that builds for DOS (the
# program and the DOS test programs). Expects $top, the top of the tree.
#   dos_flags            16-bit real-mode code, freestanding: no library, no header but the
#                        compiler's own (stdint.h, stddef.h)
#   dos_program_flags    the objects of an .EXE: the tree's headers, each function and datum in
#                        a section of its own for the linker to drop when unused, a text
#                        file's buffer of 4 KB, 16-bit offsets
#   dos_memory_flags     memcpy and its kin, which must not compile into calls to themselves
dos_flags=(-std=c++20 -m16 -march=i386 -Os -ffreestanding -nostdlib -nostdinc -isystem "$(g++ -print-file-name=include)"
           -fno-exceptions -fno-rtti -fno-pic -fno-asynchronous-unwind-tables -fno-stack-protector -Wall -Wextra)
dos_program_flags=("${dos_flags[@]}" -I "$top" -fno-threadsafe-statics -ffunction-sections -fdata-sections
                   -DQUORVISTA_TEXT_FILE_BUFFER=4096 -DQUORVISTA_16_BIT_OFFSETS)
dos_memory_flags=(-fno-builtin -fno-tree-loop-distribute-patterns)
