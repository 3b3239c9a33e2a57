// The picture a VGA shows in text mode 03h: 720 x 400 pixels, 80 x 25 cells of 9 x 16, the
// glyphs from font plane 2 as uploaded, the colours from the DAC widened to 8 bits. The
// ninth column of a cell is blank, but for glyphs C0h to DFh, whose eighth column repeats
// into it so that lines and blocks join.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/host/machine/vga.h"

namespace host {

constexpr unsigned pictureWidth = 720;
constexpr unsigned pictureHeight = 400;

// Pixels row after row as 0xRRGGBB.
std::vector<uint32_t> textModePicture(const Vga& vga);

// The 0xRRGGBB of a text colour (0-15) through the attribute palette and the DAC.
uint32_t rgbOfTextColour(const Vga& vga, unsigned textColour);

// One cell (0-1999) of the picture drawn with a glyph of the font plane in two colours, the
// cursor's two lines over it when asked.
void drawCell(const Vga& vga, unsigned cell, uint8_t glyph, uint32_t foreground, uint32_t background, bool cursor,
              std::vector<uint32_t>& pixels);

// Everything of the adapter that the picture is made from (the text cells, the glyphs, the
// colours and the cursor): while it stays the same, so does the picture.
std::vector<uint8_t> textModePictureSources(const Vga& vga);

}  // namespace host
