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

// Everything of the adapter that the picture is made from (the text cells, the glyphs, the
// colours and the cursor): while it stays the same, so does the picture.
std::vector<uint8_t> textModePictureSources(const Vga& vga);

}  // namespace host
