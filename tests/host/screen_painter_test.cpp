#include "platform/host/frontend/terminal/screen_painter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/host/frontend/terminal/glyphs.h"
#include "platform/host/machine/vga.h"

namespace {

// The VGA of a test, its DAC entry 4 made grey-green.
struct Screen {
    Screen() {
        vga.writePort(0x3C8, 4);
        for (uint8_t v : {20, 22, 20}) vga.writePort(0x3C9, v);
    }
    void put(unsigned cell, uint8_t character, uint8_t attribute) { vga.setCell(cell, character, attribute); }
    host::Vga vga;
};

// What a terminal shows after the painter's bytes: the cursor moves, colours are skipped,
// and each character (one UTF-8 sequence) fills one cell and moves the cursor on.
struct TerminalModel {
    std::vector<std::string> cells = std::vector<std::string>(2000, "?");
    unsigned cursor = 0;

    void apply(const std::string& bytes) {
        for (size_t i = 0; i < bytes.size();) {
            if (bytes[i] == '\x1B') {
                const size_t end = bytes.find_first_of("Hm", i);
                if (bytes[end] == 'H') {
                    unsigned row = 0, column = 0;
                    std::sscanf(bytes.c_str() + i, "\x1B[%u;%uH", &row, &column);
                    cursor = (row - 1) * 80 + (column - 1);
                }
                i = end + 1;
                continue;
            }
            size_t length = 1;
            while (i + length < bytes.size() && (static_cast<uint8_t>(bytes[i + length]) & 0xC0) == 0x80) ++length;
            if (cursor < cells.size()) cells[cursor] = bytes.substr(i, length);
            ++cursor;
            i += length;
        }
    }
};

size_t count(const std::string& text, const std::string& part) {
    size_t found = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++found;
    return found;
}

TEST(TerminalGlyphs, LookLikeTheSystemsFont) {
    EXPECT_EQ(host::terminalGlyph(0xF6), "\u00A9");
    EXPECT_EQ(host::terminalGlyph(0xDA), "\u256D");
    EXPECT_EQ(host::terminalGlyph(0xBF), "\u256E");
    EXPECT_EQ(host::terminalGlyph(0xC0), "\u2570");
    EXPECT_EQ(host::terminalGlyph(0xD9), "\u256F");
    EXPECT_EQ(host::terminalGlyph(0x10), "\u25BA");
    EXPECT_EQ(host::terminalGlyph(0x82), "\u00E9");
    EXPECT_EQ(host::terminalGlyph(0x00), " ");
}

TEST(ScreenPainter, ColourFourIsGreyGreenAndBlocksAreBlanks) {
    Screen screen;
    for (unsigned cell = 0; cell < 2000; ++cell) screen.put(cell, 0xDB, 0x04);
    host::ScreenPainter painter(host::ColourDepth::trueColour);
    const std::string out = painter.paint(screen.vga);
    EXPECT_NE(out.find("48;2;81;89;81"), std::string::npos);
    EXPECT_EQ(out.find("\u2588"), std::string::npos) << "no block glyph: coloured blanks";
    EXPECT_EQ(count(out, " "), 2000u);
    // One run per row, one colour change in all.
    EXPECT_EQ(count(out, "H"), 25u);
    EXPECT_EQ(count(out, "m"), 1u);
}

TEST(ScreenPainter, OnlyChangedCellsAreSent) {
    Screen screen;
    host::ScreenPainter painter(host::ColourDepth::trueColour);
    painter.paint(screen.vga);
    EXPECT_EQ(painter.paint(screen.vga), "");
    screen.put(81, 'Q', 0x4E);
    const std::string out = painter.paint(screen.vga);
    EXPECT_EQ(out.substr(0, 6), "\x1B[2;2H");
    EXPECT_EQ(out.back(), 'Q');
    EXPECT_LT(out.size(), 60u);
    // A new palette repaints everything.
    screen.vga.writePort(0x3C8, 4);
    for (uint8_t v : {1, 2, 3}) screen.vga.writePort(0x3C9, v);
    EXPECT_GT(painter.paint(screen.vga).size(), 2000u);
}

TEST(ScreenPainter, ChangedCellsLandInTheirOwnColumns) {
    const struct {
        const char* what;
        std::vector<unsigned> changed;
    } cases[] = {
        {"one unchanged cell between two changed ones", {81, 83}},
        {"a run, a gap, a run", {100, 101, 102, 110, 111}},
        {"the last cell of a row and the first of the next", {159, 160}},
        {"the last cell of a row, a gap, the second of the next", {159, 161}},
        {"the first and the last cell of the screen", {0, 1999}},
    };
    for (const auto& c : cases) {
        Screen screen;
        for (unsigned cell = 0; cell < 2000; ++cell) screen.put(cell, 'a' + cell % 26, 0x4E);
        host::ScreenPainter painter(host::ColourDepth::trueColour);
        TerminalModel terminal;
        terminal.apply(painter.paint(screen.vga));
        for (unsigned cell : c.changed) screen.put(cell, cell % 2 ? 'X' : 'Y', 0x4F);
        terminal.apply(painter.paint(screen.vga));
        for (unsigned cell = 0; cell < 2000; ++cell)
            ASSERT_EQ(terminal.cells[cell], host::terminalGlyph(screen.vga.character(cell)))
                << c.what << ": cell " << cell;
    }
}

TEST(ScreenPainter, AfterForgetTheColoursAreSentAgain) {
    // A player may leave the terminal in colours of its own.
    Screen screen;
    for (unsigned cell = 0; cell < 2000; ++cell) screen.put(cell, 'A', 0x4E);
    host::ScreenPainter painter(host::ColourDepth::trueColour);
    const std::string first = painter.paint(screen.vga);
    painter.forget();
    const std::string again = painter.paint(screen.vga);
    EXPECT_EQ(again, first);
    EXPECT_NE(again.find("48;2;81;89;81"), std::string::npos);
}

TEST(ScreenPainter, FewerColoursTakeTheNearest) {
    Screen screen;
    screen.put(0, 'A', 0x4E);  // yellow on grey-green
    host::ScreenPainter palette(host::ColourDepth::palette256);
    const std::string out256 = palette.paint(screen.vga);
    EXPECT_NE(out256.find("38;5;227"), std::string::npos) << out256.substr(0, 40);
    EXPECT_NE(out256.find("48;5;240"), std::string::npos);
    host::ScreenPainter basic(host::ColourDepth::palette16);
    const std::string out16 = basic.paint(screen.vga);
    EXPECT_NE(out16.find("93"), std::string::npos) << out16.substr(0, 40);
}

}  // namespace
