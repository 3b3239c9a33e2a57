/*
 * Text, frames and fills reach the screen as pairs of a character and an attribute byte, written
 * straight into the adapter's memory. Both writeAt forms and drawFrame end in writeBytes, which
 * turns a 1-based position into an offset, while fillBlocks writes whole rows itself. No position
 * is checked, so callers must keep within 80 columns and 25 rows.
 */
#include "display/screen.h"

#include "platform/platform.h"

namespace {

constexpr uint16_t textSegment = 0xB800;

constexpr char fullBlock = static_cast<char>(0xDB);
constexpr char frameHorizontal = static_cast<char>(0xC4);
constexpr char frameVertical = static_cast<char>(0xB3);
constexpr char cornerTopLeft = static_cast<char>(0xDA);
constexpr char cornerTopRight = static_cast<char>(0xBF);
constexpr char cornerBottomLeft = static_cast<char>(0xC0);
constexpr char cornerBottomRight = static_cast<char>(0xD9);

// The cells go to the adapter a piece at a time, each piece in one call.
constexpr uint16_t cellsAtOnce = 40;

void writeBytes(int16_t column, int16_t row, uint8_t foreground, uint8_t background, const char* text,
                uint16_t length) {
    // The foreground takes the low four bits and the background those above: cyan (3) on greyGreen
    // (4) gives 3 + 64 = 43h.
    const uint8_t attribute = static_cast<uint8_t>(foreground + 16 * background);
    uint8_t cells[2 * cellsAtOnce];
    for (uint16_t done = 0; done < length;) {
        // A text of 100 characters goes out as 40, 40 and 20 cells; an empty one writes nothing.
        const uint16_t count = length - done < cellsAtOnce ? static_cast<uint16_t>(length - done) : cellsAtOnce;
        for (uint16_t i = 0; i < count; ++i) {
            cells[2 * i] = static_cast<uint8_t>(text[done + i]);
            cells[2 * i + 1] = attribute;
        }
        // 16-bit offsets, as the adapter's segment has them.
        const uint16_t offset = static_cast<uint16_t>((row - 1) * 160 + (column + done - 1) * 2);
        // Column 80 of row 25 lies at 24 * 160 + 79 * 2 = 3998. Text running past column 80 goes
        // on in the next row.
        platform::pokeBytes(textSegment, offset, cells, static_cast<uint16_t>(2 * count));
        done = static_cast<uint16_t>(done + count);
    }
}

void writeGlyph(int16_t column, int16_t row, char glyph) { writeBytes(column, row, cyan, greyGreen, &glyph, 1); }

}  // namespace

void writeAt(int16_t column, int16_t row, uint8_t foreground, uint8_t background, const char* text, uint16_t length) {
    writeBytes(column, row, foreground, background, text, length);
}

// The length stops at the zero byte or at 255 characters, whichever comes first.
void writeAt(int16_t column, int16_t row, uint8_t foreground, uint8_t background, const char* text) {
    uint16_t length = 0;
    while (text[length] != 0 && length < 255) ++length;
    writeBytes(column, row, foreground, background, text, length);
}

void fillBlocks(int16_t firstRow) {
    // One row of 80 cells is built once and copied to each row; a firstRow above 25 writes
    // nothing.
    uint8_t cells[160];
    for (uint16_t i = 0; i < 160; i += 2) {
        cells[i] = static_cast<uint8_t>(fullBlock);
        cells[i + 1] = static_cast<uint8_t>(greyGreen + 16 * black);
    }
    for (int16_t row = firstRow; row <= 25; ++row)
        platform::pokeBytes(textSegment, static_cast<uint16_t>((row - 1) * 160), cells, sizeof cells);
}

void drawFrame(int16_t left, int16_t top, int16_t right, int16_t bottom) {
    // Both loops leave out the corners, which are set last: a frame from 1,1 to 80,25 gets 78
    // columns and 23 rows of edge.
    for (int16_t column = left + 1; column <= right - 1; ++column) {
        writeGlyph(column, top, frameHorizontal);
        writeGlyph(column, bottom, frameHorizontal);
    }
    for (int16_t row = top + 1; row <= bottom - 1; ++row) {
        writeGlyph(left, row, frameVertical);
        writeGlyph(right, row, frameVertical);
    }
    writeGlyph(left, top, cornerTopLeft);
    writeGlyph(right, top, cornerTopRight);
    writeGlyph(left, bottom, cornerBottomLeft);
    writeGlyph(right, bottom, cornerBottomRight);
}
