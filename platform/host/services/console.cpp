/*
 * Draws text into the screen's cells at a row and column it keeps, moves the screen's cursor along
 * and scrolls once the bottom row is left.
 */
#include "platform/host/services/console.h"

#include "terminal/cp437_text.h"

namespace host {

void Console::newLine() {
    column_ = 0;
    vga_.setCursorCell(row_ < 24 ? (row_ + 1) * 80 : 24 * 80);
    if (++row_ < 25) return;
    row_ = 24;
    // In rising order, so each row is copied up before it is overwritten itself.
    for (unsigned cell = 0; cell < 24 * 80; ++cell)
        vga_.setCell(cell, vga_.character(cell + 80), vga_.attribute(cell + 80));
    for (unsigned cell = 24 * 80; cell < 25 * 80; ++cell) vga_.setCell(cell, ' ', colours);
}

void Console::put(uint8_t character) {
    vga_.setCell(row_ * 80 + column_, character, colours);
    // A line of exactly 80 characters wraps here and again in writeLine(), which leaves an empty
    // row.
    if (++column_ == 80) newLine();
    vga_.setCursorCell(row_ * 80 + column_);
}

void Console::writeLine(const std::string& cp437) {
    for (unsigned char c : cp437) put(c);
    newLine();
    if (hostOutput) hostOutput(utf8OfCp437(cp437));
}

void Console::clearScreen() {
    for (unsigned cell = 0; cell < 2000; ++cell) vga_.setCell(cell, ' ', colours);
    home();
}

}  // namespace host
