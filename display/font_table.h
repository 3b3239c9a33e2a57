#pragma once

#include <stdint.h>

// The system's own 8x16 font: 256 glyphs x 16 rows; bit 7 of a row is its leftmost pixel.
extern const uint8_t fontTable[4096];
