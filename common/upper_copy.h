#pragma once

#include "common/bounded_text.h"

inline char upperChar(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - ('a' - 'A')) : c;
}

// Only a-z change; accented letters and every other character stay as they are.
template <uint16_t N>
BoundedText<N> upperCopy(const BoundedText<N>& text) {
    BoundedText<N> copy = text;
    for (uint16_t i = 0; i < copy.length; ++i) copy.chars[i] = upperChar(copy.chars[i]);
    return copy;
}
