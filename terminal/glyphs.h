// The character that looks most like each glyph of the system's font, in the terminal's
// character set.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace host {

constexpr uint8_t fullBlockGlyph = 0xDB;

// The bytes of each glyph, one terminal cell each. The full block is not among them: it is
// drawn as a blank in its foreground colour, so that the field has no seams.
using GlyphTable = std::array<std::string, 256>;

const GlyphTable& utf8Glyphs();
// In another character set (as nl_langinfo names it): what it lacks becomes an ASCII
// look-alike (frames of + - |, blocks of #, pointers as > <, letters without accents).
GlyphTable glyphsFor(const std::string& codeset);

// What the bytes 80h-FFh a terminal sends in that one-byte character set are, in UTF-8
// ("" for a byte that is no character there).
std::array<std::string, 128> typedUtf8For(const std::string& codeset);

// UTF-8 text of one cell's glyph.
inline const std::string& terminalGlyph(uint8_t code) { return utf8Glyphs()[code]; }

}  // namespace host
