/*
 * Checks the font table, its upload into video memory, and the drawing routines on the emulated
 * VGA. The screen tests run in a child, since they change the shared host::pc(). Most set text
 * mode first, draw with 1-based columns and rows, and read the result back as cells counted from
 * 0, so column x of row y is cell (y - 1) * 80 + x - 1. The upload test compares whole planes
 * before and after, as the font shares video memory with the text.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "display/display_setup.h"
#include "display/font_table.h"
#include "display/screen.h"
#include "platform/host/machine/standard_font.h"
#include "platform/host/pc.h"
#include "platform/platform.h"
#include "tests/support/child_run.h"

namespace {

struct TellingGlyph {
    uint8_t code;
    // Top row first, one byte for the eight pixels of a row.
    uint8_t rows[16];
};

// The glyphs that give the system its look.
const TellingGlyph tellingGlyphs[] = {
    {0x30, {0x00, 0x00, 0x7E, 0xFF, 0xE7, 0xE7, 0xE7, 0xE7, 0xE7, 0xE7, 0xFF, 0x7E, 0x00, 0x00, 0x00, 0x00}},
    {0x34, {0x00, 0x00, 0x0E, 0x1E, 0x3E, 0x6E, 0xCE, 0xFF, 0xFF, 0x0E, 0x0E, 0x1F, 0x00, 0x00, 0x00, 0x00}},
    {0x39, {0x00, 0x00, 0x7E, 0xFF, 0xE7, 0xE7, 0xFF, 0x7F, 0x07, 0x07, 0x7F, 0xFE, 0x00, 0x00, 0x00, 0x00}},
    {0x41, {0x00, 0x00, 0x10, 0x38, 0x6C, 0xC6, 0xC6, 0xFE, 0xC6, 0xC6, 0xC6, 0xC6, 0x00, 0x00, 0x00, 0x00}},
    {0x10, {0x00, 0x80, 0xC0, 0xE0, 0xF0, 0xF8, 0xFE, 0xF8, 0xF0, 0xE0, 0xC0, 0x80, 0x00, 0x00, 0x00, 0x00}},
    {0x11, {0x00, 0x02, 0x06, 0x0E, 0x1E, 0x3E, 0xFE, 0x3E, 0x1E, 0x0E, 0x06, 0x02, 0x00, 0x00, 0x00, 0x00}},
    {0xB3, {0x1C, 0x1C, 0x1C, 0x1C, 0x1C, 0x1C, 0x1C, 0x1C, 0x1C, 0x1C, 0x1C, 0x1C, 0x1C, 0x1C, 0x1C, 0x1C}},
    {0xC4, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
    {0xDA, {0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x07, 0x0F, 0x1E, 0x1C, 0x1C, 0x1C, 0x1C, 0x1C, 0x1C}},
    {0xD9, {0x1C, 0x1C, 0x1C, 0x1C, 0x1C, 0x1C, 0x3C, 0xF8, 0xF0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00}},
    {0xDB, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
    {0xF6, {0x00, 0x00, 0x3C, 0x42, 0x99, 0xA5, 0xA1, 0xA5, 0x99, 0x42, 0x3C, 0x00, 0x00, 0x00, 0x00, 0x00}},
    {0xFF, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
};

TEST(FontTable, TellingGlyphsAsDrawn) {
    // The table holds 16 bytes per glyph with no gaps, so glyph 41h starts at 41h * 16 = 1040.
    for (const TellingGlyph& glyph : tellingGlyphs)
        EXPECT_EQ(std::memcmp(&fontTable[glyph.code * 16], glyph.rows, 16), 0) << std::hex << int(glyph.code);
}

TEST(FontTable, OtherGlyphsComeFromTheBaseFont) {
    // A lower-case letter and a line-drawing junction that the system never redraws.
    EXPECT_EQ(std::memcmp(&fontTable['a' * 16], &host::standardFont['a' * 16], 16), 0);
    // C5h crosses the redrawn lines B3h and C4h but keeps its base form.
    EXPECT_EQ(std::memcmp(&fontTable[0xC5 * 16], &host::standardFont[0xC5 * 16], 16), 0);
    int inkedGlyphs = 0;
    for (int glyph = 0x21; glyph < 0x7F; ++glyph) {
        bool inked = false;
        for (int row = 0; row < 16; ++row) inked = inked || fontTable[glyph * 16 + row] != 0;
        // The bool counts as 0 or 1, and 7Fh - 21h = 94 glyphs have to be inked; the space at 20h
        // is left out.
        inkedGlyphs += inked;
    }
    EXPECT_EQ(inkedGlyphs, 0x7F - 0x21) << "every printable ASCII glyph has pixels";
}

std::vector<uint8_t> planeCopy(unsigned plane) {
    std::vector<uint8_t> copy(0x10000);
    // Reads the full 64 KB of the plane, so a stray write outside the font area is noticed too.
    for (unsigned i = 0; i < 0x10000; ++i) copy[i] = host::pc().vga.plane(plane, i);
    return copy;
}

TEST(UploadFont, LandsInPlaneTwoOnly) {
    testing_support::inChild([&] {
        host::Vga& vga = host::pc().vga;
        vga.setTextMode();
        writeAt(1, 1, 15, 2, "text stays");
        // Taken after the text is written, so planes 0 and 1 hold something that could be damaged.
        const std::vector<uint8_t> before[4] = {planeCopy(0), planeCopy(1), planeCopy(2), planeCopy(3)};

        uploadFont();

        EXPECT_EQ(planeCopy(0), before[0]);
        EXPECT_EQ(planeCopy(1), before[1]);
        EXPECT_EQ(planeCopy(3), before[3]);
        // In plane 2 each glyph has a slot of 32 bytes. The font fills the first 16, and the other
        // 16 must keep what they held before.
        for (unsigned glyph = 0; glyph < 256; ++glyph) {
            for (unsigned row = 0; row < 16; ++row)
                ASSERT_EQ(vga.glyphRow(glyph, row), fontTable[glyph * 16 + row]) << glyph << "/" << row;
            for (unsigned row = 16; row < 32; ++row) ASSERT_EQ(vga.glyphRow(glyph, row), before[2][glyph * 32 + row]);
        }
        // And the registers are back for text: a write at B800h reaches the screen again.
        writeAt(1, 2, 14, 4, "Z");
        // Cell 80 is column 1 of row 2. The attribute 4Eh is background 4 in the high half and
        // foreground 14 in the low half.
        EXPECT_EQ(vga.character(80), 'Z');
        EXPECT_EQ(vga.attribute(80), 0x4E);
    });
}

TEST(UploadFont, WithoutSequentialAddressingTheFontIsNotLoaded) {
    testing_support::inChild([&] {
        host::Vga& vga = host::pc().vga;
        vga.setTextMode();
        // The low byte of the word selects the register and the high byte is its value: 0402h sets
        // register 2, the plane mask, to 4, which is plane 2 alone.
        platform::outWord(0x3C4, 0x0402);  // plane 2, but odd/even addressing left on
        platform::outWord(0x3CE, 0x0006);
        // Offset 41h * 32 + 3 = 2083 is odd. With odd/even addressing an odd offset goes to planes
        // 1 and 3, which the mask shuts out, so nothing is stored.
        platform::pokeByte(0xA000, 0x41 * 32 + 3, 0xAA);
        EXPECT_NE(vga.glyphRow(0x41, 3), 0xAA);
        // Puts back the registers changed above.
        vga.setTextMode();
    });
}

TEST(Screen, DrawingOperations) {
    testing_support::inChild([&] {
        host::Vga& vga = host::pc().vga;
        vga.setTextMode();
        // Starts in cell 78, so "c" lands in cell 80, the first of the second row.
        writeAt(79, 1, 15, 2, "abc");  // runs on into the next row
        EXPECT_EQ(vga.character(78), 'a');
        EXPECT_EQ(vga.attribute(78), 0x2F);
        EXPECT_EQ(vga.character(80), 'c');
        writeAt(10, 10, 3, 4, "");
        EXPECT_EQ(vga.character(9 * 80 + 9), ' ');

        writeAt(1, 6, 1, 1, "row six");
        // Fills from row 7 to the bottom, cells 480 to 1999, and must leave "row six" directly
        // above alone.
        fillBlocks(7);
        EXPECT_EQ(vga.character(5 * 80), 'r');
        for (unsigned cell = 6 * 80; cell < 2000; ++cell) {
            ASSERT_EQ(vga.character(cell), 0xDB);
            ASSERT_EQ(vga.attribute(cell), 0x04);
        }

        writeAt(12, 12, 1, 1, "in");
        // Arguments are left, top, right and bottom: the corners land in cells 729 and 739 of row
        // 10, and 1129 and 1139 of row 15.
        drawFrame(10, 10, 20, 15);
        EXPECT_EQ(vga.character(9 * 80 + 9), 0xDA);
        EXPECT_EQ(vga.character(9 * 80 + 19), 0xBF);
        EXPECT_EQ(vga.character(14 * 80 + 9), 0xC0);
        EXPECT_EQ(vga.character(14 * 80 + 19), 0xD9);
        EXPECT_EQ(vga.character(9 * 80 + 15), 0xC4);
        EXPECT_EQ(vga.character(12 * 80 + 9), 0xB3);
        EXPECT_EQ(vga.attribute(12 * 80 + 19), 0x43);
        EXPECT_EQ(vga.character(11 * 80 + 11), 'i') << "the inside is untouched";
        // Column 13 of row 13 lies inside the frame and still shows the block from fillBlocks, so
        // the frame does not clear its inside.
        EXPECT_EQ(vga.character(12 * 80 + 12), 0xDB);
    });
}

TEST(RestoreDisplay, BlankScreenHiddenCursorGreyGreen) {
    testing_support::inChild([&] {
        host::Vga& vga = host::pc().vga;
        // Gives the screen something to lose, so the blank cells below are the work of
        // restoreDisplay.
        writeAt(1, 1, 15, 2, "before");
        restoreDisplay();
        for (unsigned cell = 0; cell < 2000; ++cell) ASSERT_EQ(vga.character(cell), ' ');
        EXPECT_FALSE(vga.cursorVisible());
        // Red, green and blue of colour 4, on the VGA's scale of 0 to 63.
        const uint8_t* colour = vga.colourOf(4);
        EXPECT_EQ(colour[0], 20);
        EXPECT_EQ(colour[1], 22);
        EXPECT_EQ(colour[2], 20);
        // 99h is row 4 of glyph F6h in tellingGlyphs, so the system's own font is loaded again as
        // well.
        EXPECT_EQ(vga.glyphRow(0xF6, 4), 0x99);
    });
}

}  // namespace
