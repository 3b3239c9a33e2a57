#pragma once

#include "common/bounded_text.h"

inline char upperChar(char c) {
    const unsigned char code = static_cast<unsigned char>(c);
    return static_cast<char>(static_cast<unsigned char>(code - 'a') < 26 ? code - ('a' - 'A') : code);
}

// Only a-z change; accented letters and every other character stay as they are.
template <uint16_t N>
BoundedText<N> upperCopy(const BoundedText<N>& text) {
    BoundedText<N> copy = text;
    for (uint16_t i = 0; i < copy.length; ++i) copy.chars[i] = upperChar(copy.chars[i]);
    return copy;
}
