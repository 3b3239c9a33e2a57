#pragma once

#include "common/bounded_text.h"

// True when the path is not empty and names a file that can be opened for reading and
// closed again. Never reports an error.
bool fileExists(const char* path);

template <uint16_t N>
bool fileExists(const BoundedText<N>& path) {
    return !path.empty() && fileExists(path.cString());
}
