#pragma once

#include <stdint.h>

// An input/output failure that ends the system: a one-line report naming the code, and the
// code as the exit code.
[[noreturn]] void reportIoFailure(uint16_t code);

// Ends the system through reportIoFailure unless the code is 0.
inline void checkIo(uint16_t code) {
    if (code != 0) reportIoFailure(code);
}
