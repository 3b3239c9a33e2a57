// The Unicode character that looks most like each glyph of the system's font.
#pragma once

#include <cstdint>
#include <string>

namespace host {

constexpr uint8_t fullBlockGlyph = 0xDB;

// UTF-8 text of one cell's glyph. The full block is not among them: it is drawn as a blank
// in its foreground colour, so that the field has no seams.
const std::string& terminalGlyph(uint8_t code);

}  // namespace host
