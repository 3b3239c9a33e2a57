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

void writeBytes(int16_t column, int16_t row, uint8_t foreground, uint8_t background, const char* text,
                uint16_t length) {
    const uint8_t attribute = static_cast<uint8_t>(foreground + 16 * background);
    for (uint16_t i = 1; i <= length; ++i) {
        // 16-bit offsets, as the adapter's segment has them.
        const uint16_t offset = static_cast<uint16_t>((row - 1) * 160 + (column + i - 2) * 2);
        platform::pokeByte(textSegment, offset, static_cast<uint8_t>(text[i - 1]));
        platform::pokeByte(textSegment, static_cast<uint16_t>(offset + 1), attribute);
    }
}

void writeGlyph(int16_t column, int16_t row, char glyph) { writeBytes(column, row, cyan, greyGreen, &glyph, 1); }

}  // namespace

void writeAt(int16_t column, int16_t row, uint8_t foreground, uint8_t background, const char* text, uint16_t length) {
    writeBytes(column, row, foreground, background, text, length);
}

void writeAt(int16_t column, int16_t row, uint8_t foreground, uint8_t background, const char* text) {
    uint16_t length = 0;
    while (text[length] != 0 && length < 255) ++length;
    writeBytes(column, row, foreground, background, text, length);
}

void fillBlocks(int16_t firstRow) {
    for (int16_t column = 1; column <= 80; ++column)
        for (int16_t row = firstRow; row <= 25; ++row) writeBytes(column, row, greyGreen, black, &fullBlock, 1);
}

void drawFrame(int16_t left, int16_t top, int16_t right, int16_t bottom) {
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
