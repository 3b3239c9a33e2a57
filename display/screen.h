// Direct drawing into the colour text screen at B800h. Positions are 1-based.
#pragma once

#include <stdint.h>

#include "common/bounded_text.h"

// The standard text colours the screens use.
enum TextColour : uint8_t {
    black = 0,
    green = 2,
    cyan = 3,
    greyGreen = 4,  // colour 4, recoloured through palette entry 4
    lightGreen = 10,
    lightCyan = 11,
    yellow = 14,
    white = 15,
};

void writeAt(int16_t column, int16_t row, uint8_t foreground, uint8_t background, const char* text, uint16_t length);
void writeAt(int16_t column, int16_t row, uint8_t foreground, uint8_t background, const char* text);

template <uint16_t N>
void writeAt(int16_t column, int16_t row, uint8_t foreground, uint8_t background, const BoundedText<N>& text) {
    writeAt(column, row, foreground, background, text.chars, text.length);
}
// Rows firstRow to 25 become full blocks in colour 4 on black.
void fillBlocks(int16_t firstRow);
// A single-line box with the heavy frame glyphs in cyan on colour 4; the inside is untouched.
void drawFrame(int16_t left, int16_t top, int16_t right, int16_t bottom);
