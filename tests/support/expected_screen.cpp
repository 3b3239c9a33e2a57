/*
 * Composes an 80 by 25 text page in memory and finds the first cell where two pages differ. All
 * drawing ends in put, and later calls overwrite earlier ones, so the block field has to come
 * before the text and frames that lie on it.
 */
#include "tests/support/expected_screen.h"

#include <cstdio>

namespace testing_support {

// Column 27, row 4 is cell 266, bytes 532 and 533; colour 11 on 4 gives attribute 0x4B. Text past
// column 80 runs on into the next row, and the caller must keep it within the 2000 cells.
void ExpectedScreen::put(int column, int row, uint8_t foreground, uint8_t background, const std::string& text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const size_t cell = static_cast<size_t>((row - 1) * 80 + column - 1) + i;
        cells_[cell * 2] = static_cast<uint8_t>(text[i]);
        cells_[cell * 2 + 1] = static_cast<uint8_t>(foreground + 16 * background);
    }
}

void ExpectedScreen::blocks(int firstRow) {
    for (int row = firstRow; row <= 25; ++row)
        for (int column = 1; column <= 80; ++column) put(column, row, 4, 0, "\xDB");
}

// Draws the border cells and leaves the inside as it was. The edges stop short of the corners,
// which have their own characters.
void ExpectedScreen::frame(int left, int top, int right, int bottom) {
    for (int column = left + 1; column < right; ++column) {
        put(column, top, 3, 4, "\xC4");
        put(column, bottom, 3, 4, "\xC4");
    }
    for (int row = top + 1; row < bottom; ++row) {
        put(left, row, 3, 4, "\xB3");
        put(right, row, 3, 4, "\xB3");
    }
    put(left, top, 3, 4, "\xDA");
    put(right, top, 3, 4, "\xBF");
    put(left, bottom, 3, 4, "\xC0");
    put(right, bottom, 3, 4, "\xD9");
}

// Cells that neither the text nor the frame covers keep the block character with attribute 04.
void ExpectedScreen::title() {
    blocks(1);
    put(27, 4, 11, 4, "Mods Quorvista Data Manager");
    put(34, 6, 3, 4, "\xF6 1996 Kivel");
    frame(22, 3, 58, 5);
}

// The items are 27 cells wide, padding included, so a highlight covers columns 27 to 53. They
// stand on rows 12, 14 and 16; a number outside 1 to 3 highlights none.
void ExpectedScreen::titleScreen(int highlighted) {
    title();
    frame(22, 10, 58, 18);
    // clang-format off
    const char* items[3] = {"         Recherche         ", "     Lecture al\x82" "atoire     ",
                            "          Quitter          "};
    // clang-format on
    for (int item = 1; item <= 3; ++item) {
        if (item == highlighted)
            put(27, 10 + 2 * item, 15, 2, items[item - 1]);
        else
            put(27, 10 + 2 * item, 14, 4, items[item - 1]);
    }
}

std::string firstDifference(const std::vector<uint8_t>& got, const std::vector<uint8_t>& want) {
    if (got.size() != want.size()) return "the screens differ in size";
    for (size_t cell = 0; cell < got.size() / 2; ++cell) {
        if (got[cell * 2] != want[cell * 2] || got[cell * 2 + 1] != want[cell * 2 + 1]) {
            char text[96];
            // Turns the index back into 1-based positions: cell 266 is column 27, row 4.
            std::snprintf(text, sizeof text, "column %zu, row %zu: got %02X/%02X, want %02X/%02X", cell % 80 + 1,
                          cell / 80 + 1, got[cell * 2], got[cell * 2 + 1], want[cell * 2], want[cell * 2 + 1]);
            return text;
        }
    }
    return "";
}

}  // namespace testing_support
