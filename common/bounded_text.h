// A length-prefixed text of capacity N (1 to 255), code page 437. Assigning or joining into
// it keeps the first N characters. A text of the full 255 also keeps a zero behind its
// characters, so that it can be handed to the platform as a path; the shorter ones (the
// result table's fields above all) keep none, as every byte counts in a 64 KB data segment.
#pragma once

#include <stdint.h>

#include "platform/platform.h"

template <uint16_t N>
struct BoundedText {
    static_assert(N >= 1 && N <= 255, "a BoundedText holds 1 to 255 characters");

    static constexpr uint16_t capacity = N;
    static constexpr bool terminated = N == 255;

    uint8_t length = 0;
    char chars[terminated ? N + 1 : N] = {};

    const char* cString() const requires terminated { return chars; }
    bool empty() const { return length == 0; }
    // Position 1 is the first character.
    char at(uint16_t position) const { return chars[position - 1]; }

    void clear() {
        length = 0;
        terminate();
    }

    void append(char c) {
        if (length < N) {
            chars[length++] = c;
            terminate();
        }
    }

    // Any count a buffer holds: the part past the room is left out.
    void appendBytes(const char* text, platform::ByteCount count) {
        platform::ByteCount room = N - length;
        if (count > room) count = room;
        // The builtin is the compiler's memcpy: a string instruction on DOS.
        __builtin_memcpy(chars + length, text, count);
        length = static_cast<uint8_t>(length + count);
        terminate();
    }

    void append(const char* text) {
        while (*text != 0 && length < N) chars[length++] = *text++;
        terminate();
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
            terminate();
        }
    }

private:
    void terminate() {
        if constexpr (terminated) chars[length] = 0;
    }
};

template <uint16_t N>
BoundedText<N> textOf(const char* text) {
    BoundedText<N> result;
    result.append(text);
    return result;
}

typedef BoundedText<255> Text;
