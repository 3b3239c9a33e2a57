// Linux's renameat2, which emscripten's C library lacks, for the code the browser's program
// shares with the Linux program. Only RENAME_NOREPLACE is known.
#pragma once

#ifdef __cplusplus
extern "C" {
#endif

#define RENAME_NOREPLACE 1

int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned flags);

#ifdef __cplusplus
}
#endif
