/*
 * Checks the bytes a painter sends to a terminal to show the text screen of an emulated VGA. A
 * test sets cells and palette through Screen, has a ScreenPainter turn them into bytes, then
 * searches those bytes or plays them into TerminalModel and looks at the resulting cells. A
 * painter sends only what changed since its last paint, so its paints must reach the same model in
 * order, and a new painter gets a new model. Cells are numbered 0 to 1999, row by row, 80 to a
 * row.
 */
#include "platform/host/frontend/terminal/screen_painter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/host/machine/vga.h"
#include "terminal/glyphs.h"

namespace {

// The VGA of a test, its DAC entry 4 made grey-green.
struct Screen {
    // Port 0x3C8 takes the entry's number, then 0x3C9 its red, green and blue in turn, so the
    // order counts. The values have six bits: 20 and 22 of 63 become 81 and 89 of 255, hence the
    // 81;89;81 looked for below.
    Screen() {
        vga.writePort(0x3C8, 4);
        for (uint8_t v : {20, 22, 20}) vga.writePort(0x3C9, v);
    }
    void put(unsigned cell, uint8_t character, uint8_t attribute) { vga.setCell(cell, character, attribute); }
    host::Vga vga;
};

// What a terminal shows after the painter's bytes: the cursor moves, the colours set, and
// each character (one UTF-8 sequence) fills one cell in the colours in force and moves the
// cursor on. A colour sequence it cannot read (an empty or unknown parameter) is noted.
struct TerminalModel {
    struct Cell {
        // The glyph starts as "?", so that a cell never painted does not pass for a blank. Colours
        // are kept as parameter text, such as "2;81;89;81;" or "93", so cells can be compared
        // between painters of one colour depth.
        std::string glyph = "?", foreground, background;
        bool operator==(const Cell& other) const {
            return glyph == other.glyph && foreground == other.foreground && background == other.background;
        }
    };
    std::vector<Cell> cells = std::vector<Cell>(2000);
    unsigned cursor = 0;
    std::string foreground, background;
    bool unreadable = false;

    void setColours(const std::string& parameters) {
        std::vector<std::string> items;
        size_t start = 0;
        for (size_t end; (end = parameters.find(';', start)) != std::string::npos; start = end + 1)
            items.push_back(parameters.substr(start, end - start));
        // The last item has no semicolon behind it. An empty text still gives one empty item,
        // which becomes code -1 and is noted as unreadable.
        items.push_back(parameters.substr(start));
        for (size_t i = 0; i < items.size(); ++i) {
            const std::string& item = items[i];
            const int code = item.empty() ? -1 : std::atoi(item.c_str());
            if ((code == 38 || code == 48) && i + 1 < items.size()) {
                // Items that belong to a 38 or 48: "2" with red, green and blue makes four, "5"
                // with a palette number two. For another kind, 99 runs past the end of the list,
                // so the check below notes it.
                const size_t take = items[i + 1] == "2" ? 4 : items[i + 1] == "5" ? 2 : 99;
                if (i + take >= items.size()) {
                    unreadable = true;
                    return;
                }
                std::string colour;
                for (size_t k = 1; k <= take; ++k) colour += items[i + k] + ";";
                (code == 38 ? foreground : background) = colour;
                // The loop's own step then reaches the next code: in "38;2;1;2;3;48;5;240", i goes
                // from 0 to 4, then to 5, the 48.
                i += take;
            } else if ((code >= 30 && code <= 37) || (code >= 90 && code <= 97)) {
                foreground = item;
            } else if ((code >= 40 && code <= 47) || (code >= 100 && code <= 107)) {
                background = item;
            } else {
                unreadable = true;
            }
        }
    }

    void apply(const std::string& bytes) {
        for (size_t i = 0; i < bytes.size();) {
            if (bytes[i] == '\x1B') {
                const size_t end = bytes.find_first_of("Hm", i);
                if (bytes[end] == 'H') {
                    unsigned row = 0, column = 0;
                    std::sscanf(bytes.c_str() + i, "\x1B[%u;%uH", &row, &column);
                    // A terminal counts rows and columns from 1: row 2, column 2 is cell 81.
                    cursor = (row - 1) * 80 + (column - 1);
                } else {
                    setColours(bytes.substr(i + 2, end - i - 2));
                }
                i = end + 1;
                continue;
            }
            size_t length = 1;
            while (i + length < bytes.size() && (static_cast<uint8_t>(bytes[i + length]) & 0xC0) == 0x80) ++length;
            // Behind a row's last cell the cursor runs on into the next row. A character past the
            // screen's end is dropped, but still moves the cursor.
            if (cursor < cells.size()) cells[cursor] = {bytes.substr(i, length), foreground, background};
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

// The four corners, square in CP437, come out round, and 0xF6 as the circled C; 0x10 and 0x82 are
// as in CP437. Code 0 must give a blank, as an empty glyph would leave its cell unfilled.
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

// The credit line in a character set without the circled C: "(c)" over the two blank cells
// before it, in its colours; as soon as they are not blank, the letter alone; in UTF-8, the
// glyph itself.
TEST(ScreenPainter, TheCircledCIsSpeltOutWhereTheCharacterSetLacksIt) {
    Screen screen;
    // A full block in colour 4: the whole cell shows its foreground, the same colour that the
    // credit's attribute 0x43 has as background.
    for (unsigned cell = 0; cell < 2000; ++cell) screen.put(cell, 0xDB, 0x04);
    const std::string credit = "\xF6 1996 Kivel";
    const unsigned at = 5 * 80 + 33;
    for (size_t i = 0; i < credit.size(); ++i)
        screen.put(at + static_cast<unsigned>(i), static_cast<uint8_t>(credit[i]), 0x43);
    // Starts three cells before the letter, to show one untouched cell too: "(" belongs in at - 2,
    // "c" in at - 1 and ")" in the letter's own cell.
    const auto shown = [&](host::ScreenPainter& painter, TerminalModel& terminal) {
        terminal.apply(painter.paint(screen.vga));
        std::string text;
        for (unsigned cell = at - 3; cell < at + credit.size(); ++cell) text += terminal.cells[cell].glyph;
        return text;
    };
    // The C library's name for plain ASCII.
    host::ScreenPainter ascii(host::ColourDepth::trueColour, host::glyphsFor("ANSI_X3.4-1968"));
    TerminalModel terminal;
    EXPECT_EQ(shown(ascii, terminal), " (c) 1996 Kivel");
    EXPECT_EQ(terminal.cells[at - 2].foreground, terminal.cells[at + 1].foreground) << "in the credit's colours";
    EXPECT_EQ(terminal.cells[at - 2].background, terminal.cells[at - 3].background) << "on the field's";
    // Only this cell changes in the VGA, yet the two after it must be sent again: "c" goes back to
    // a blank and ")" becomes "c".
    screen.put(at - 2, 'X', 0x43);
    EXPECT_EQ(shown(ascii, terminal), " X c 1996 Kivel") << "the cells before it taken: the letter alone";
    screen.put(at - 2, 0xDB, 0x04);
    EXPECT_EQ(shown(ascii, terminal), " (c) 1996 Kivel");
    host::ScreenPainter utf8(host::ColourDepth::trueColour);
    TerminalModel unicode;
    EXPECT_EQ(shown(utf8, unicode), "   \u00A9 1996 Kivel");
}

TEST(ScreenPainter, ColourFourIsGreyGreenAndBlocksAreBlanks) {
    Screen screen;
    for (unsigned cell = 0; cell < 2000; ++cell) screen.put(cell, 0xDB, 0x04);
    host::ScreenPainter painter(host::ColourDepth::trueColour);
    const std::string out = painter.paint(screen.vga);
    EXPECT_NE(out.find("48;2;81;89;81"), std::string::npos);
    EXPECT_EQ(out.find("\u2588"), std::string::npos) << "no block glyph: coloured blanks";
    // Can be counted because the sequences hold no blanks, and no letter H or m is on the screen.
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
    // Cell 81 is row 1, column 1 from zero, hence the move to 2;2 below.
    screen.put(81, 'Q', 0x4E);
    const std::string out = painter.paint(screen.vga);
    EXPECT_EQ(out.substr(0, 6), "\x1B[2;2H");
    EXPECT_EQ(out.back(), 'Q');
    EXPECT_LT(out.size(), 60u);
    // A new palette repaints everything.
    screen.vga.writePort(0x3C8, 4);
    for (uint8_t v : {1, 2, 3}) screen.vga.writePort(0x3C9, v);
    // No character or attribute changed, so comparing these alone would send nothing. All 2000
    // cells take at least a byte each, and the sequences come on top.
    EXPECT_GT(painter.paint(screen.vga).size(), 2000u);
}

TEST(ScreenPainter, ChangedCellsLandInTheirOwnColumnsAndColours) {
    const struct {
        const char* what;
        std::vector<unsigned> changed;
        uint8_t attribute;  // of the changed cells; the others are yellow on grey-green
    } cases[] = {
        {"one unchanged cell between two changed ones", {81, 83}, 0x4F},
        {"a run, a gap, a run", {100, 101, 102, 110, 111}, 0x4F},
        {"the last cell of a row and the first of the next", {159, 160}, 0x4F},
        {"the last cell of a row, a gap, the second of the next", {159, 161}, 0x4F},
        {"the first and the last cell of the screen", {0, 1999}, 0x4F},
        {"only the background changes", {81, 83}, 0x1E},
        {"both colours change", {81, 82}, 0x12},
    };
    for (const auto& c : cases) {
        Screen screen;
        // Neighbours differ, so a glyph that lands one column off is seen; the changed cells get
        // capitals, which stand nowhere else.
        for (unsigned cell = 0; cell < 2000; ++cell) screen.put(cell, 'a' + cell % 26, 0x4E);
        host::ScreenPainter painter(host::ColourDepth::trueColour);
        TerminalModel terminal;
        terminal.apply(painter.paint(screen.vga));
        for (unsigned cell : c.changed) screen.put(cell, cell % 2 ? 'X' : 'Y', c.attribute);
        terminal.apply(painter.paint(screen.vga));
        // The same screen painted whole on a fresh terminal.
        host::ScreenPainter fresh(host::ColourDepth::trueColour);
        TerminalModel whole;
        whole.apply(fresh.paint(screen.vga));
        EXPECT_FALSE(terminal.unreadable || whole.unreadable) << c.what;
        for (unsigned cell = 0; cell < 2000; ++cell) {
            // Checked against the VGA itself, as two paints wrong in the same way would still
            // equal each other.
            ASSERT_EQ(terminal.cells[cell].glyph, host::terminalGlyph(screen.vga.character(cell)))
                << c.what << ": cell " << cell;
            ASSERT_TRUE(terminal.cells[cell] == whole.cells[cell]) << c.what << ": cell " << cell;
        }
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
    // Without forget() the second paint of an unchanged screen would be empty.
    EXPECT_EQ(again, first);
    EXPECT_NE(again.find("48;2;81;89;81"), std::string::npos);
}

TEST(ScreenPainter, FewerColoursTakeTheNearest) {
    Screen screen;
    screen.put(0, 'A', 0x4E);  // yellow on grey-green
    host::ScreenPainter palette(host::ColourDepth::palette256);
    const std::string out256 = palette.paint(screen.vga);
    // Entry 227 of the 256 colours is 255, 255, 95, close to the VGA's yellow.
    EXPECT_NE(out256.find("38;5;227"), std::string::npos) << out256.substr(0, 40);
    // Entry 240 is a grey of 88, 88, 88. Its squared distance from 81, 89, 81 is 49 + 1 + 49 = 99,
    // against 139 for the next darker grey, 78.
    EXPECT_NE(out256.find("48;5;240"), std::string::npos);
    host::ScreenPainter basic(host::ColourDepth::palette16);
    const std::string out16 = basic.paint(screen.vga);
    // 93 is the code of the bright yellow foreground.
    EXPECT_NE(out16.find("93"), std::string::npos) << out16.substr(0, 40);
}

}  // namespace
