/*
 * Renders the 80 by 25 text screen as 32-bit RGB pixels, and separately gathers the bytes that the
 * picture depends on. Each cell is 9 dots wide and 16 lines high, its dots taken from the font
 * plane and its colours from the attribute. The gathered bytes hold cells, font, a colour version
 * and the cursor, so a change in the picture can be noticed without drawing it.
 */
#include "platform/host/machine/vga_picture.h"

namespace host {

namespace {

uint32_t rgbOf(const uint8_t* dac) {
    // Repeats the top two bits at the bottom so that 6-bit values fill the 8-bit range: 63 becomes
    // 255 and 42 becomes 170.
    auto widen = [](uint8_t v) { return static_cast<uint32_t>((v << 2) | (v >> 4)); };
    return widen(dac[0]) << 16 | widen(dac[1]) << 8 | widen(dac[2]);
}

// The cursor covers the last two scan lines of its cell.
constexpr unsigned cursorFirstLine = 14;

}  // namespace

uint32_t rgbOfTextColour(const Vga& vga, unsigned textColour) { return rgbOf(vga.colourOf(textColour)); }

void drawCell(const Vga& vga, unsigned cell, uint8_t glyph, uint32_t foreground, uint32_t background, bool cursor,
              std::vector<uint32_t>& pixels) {
    // Glyphs C0h-DFh repeat their eighth dot in the ninth column, so that horizontal lines meet
    // across cells.
    const bool joins = glyph >= 0xC0 && glyph <= 0xDF;
    const unsigned left = (cell % 80) * 9, top = (cell / 80) * 16;
    for (unsigned line = 0; line < 16; ++line) {
        const uint8_t bits = vga.glyphRow(glyph, line);
        uint32_t* row = &pixels[(top + line) * pictureWidth + left];
        for (unsigned x = 0; x < 8; ++x) row[x] = (bits & (0x80 >> x)) ? foreground : background;
        row[8] = joins && (bits & 0x01) ? foreground : background;
        if (cursor && line >= cursorFirstLine)
            for (unsigned x = 0; x < 9; ++x) row[x] = foreground;
    }
}

std::vector<uint32_t> textModePicture(const Vga& vga) {
    std::vector<uint32_t> pixels(pictureWidth * pictureHeight);
    for (unsigned cell = 0; cell < 2000; ++cell) {
        const uint8_t attribute = vga.attribute(cell);
        // Attribute bit 7 is left out of the background, so 1Fh and 9Fh both draw white on blue.
        drawCell(vga, cell, vga.character(cell), rgbOfTextColour(vga, attribute & 0x0F),
                 rgbOfTextColour(vga, (attribute >> 4) & 0x07), vga.cursorVisible() && vga.cursorCell() == cell,
                 pixels);
    }
    return pixels;
}

std::vector<uint8_t> textModePictureSources(const Vga& vga) {
    std::vector<uint8_t> sources;
    sources.reserve(2000 * 2 + 256 * 16 + 8);
    for (unsigned cell = 0; cell < 2000; ++cell) {
        sources.push_back(vga.character(cell));
        sources.push_back(vga.attribute(cell));
    }
    for (unsigned glyph = 0; glyph < 256; ++glyph)
        for (unsigned line = 0; line < 16; ++line) sources.push_back(vga.glyphRow(glyph, line));
    // The version, low byte first, stands in for the palette's contents.
    for (unsigned shift = 0; shift < 32; shift += 8)
        sources.push_back(static_cast<uint8_t>(vga.appearanceVersion() >> shift));
    // FFFFh lies beyond the 2000 cells, so a hidden cursor differs from one at any of them.
    const unsigned cursor = vga.cursorVisible() ? vga.cursorCell() : 0xFFFF;
    sources.push_back(static_cast<uint8_t>(cursor & 0xFF));
    sources.push_back(static_cast<uint8_t>(cursor >> 8));
    return sources;
}

}  // namespace host
