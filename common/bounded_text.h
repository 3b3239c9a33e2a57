// A length-prefixed text of capacity N (1 to 255), code page 437. Assigning or joining into
// it keeps the first N characters; the characters are kept zero-terminated so that a text
// can be handed to the platform as a path.
#pragma once

#include <stdint.h>

template <uint16_t N>
struct BoundedText {
    static_assert(N >= 1 && N <= 255, "a BoundedText holds 1 to 255 characters");

    uint8_t length = 0;
    char chars[N + 1] = {};

    static constexpr uint16_t capacity = N;

    const char* cString() const { return chars; }
    bool empty() const { return length == 0; }
    // Position 1 is the first character.
    char at(uint16_t position) const { return chars[position - 1]; }

    void clear() {
        length = 0;
        chars[0] = 0;
    }

    void append(char c) {
        if (length < N) {
            chars[length++] = c;
            chars[length] = 0;
        }
    }

    void appendBytes(const char* text, uint16_t count) {
        uint16_t room = N - length;
        if (count > room) count = room;
        char* __restrict out = chars + length;
        const char* __restrict in = text;
        for (uint16_t i = 0; i < count; ++i) out[i] = in[i];
        length = static_cast<uint8_t>(length + count);
        chars[length] = 0;
    }

    void append(const char* text) {
        while (*text != 0 && length < N) chars[length++] = *text++;
        chars[length] = 0;
    }

    template <uint16_t M>
    void append(const BoundedText<M>& other) {
        appendBytes(other.chars, other.length);
    }

    void assign(const char* text) {
        clear();
        append(text);
    }

    template <uint16_t M>
    void assign(const BoundedText<M>& other) {
        clear();
        appendBytes(other.chars, other.length);
    }

    // Keeps the first count characters.
    void cut(uint16_t count) {
        if (count < length && count <= N) {
            length = static_cast<uint8_t>(count);
            chars[length] = 0;
        }
    }
};

template <uint16_t N>
BoundedText<N> textOf(const char* text) {
    BoundedText<N> result;
    result.append(text);
    return result;
}

typedef BoundedText<255> Text;
