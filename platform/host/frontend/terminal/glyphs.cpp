#include "platform/host/frontend/terminal/glyphs.h"

#include <array>

#include "platform/host/text/cp437.h"
#include "platform/host/text/cp437_text.h"

namespace host {

namespace {

// Where the system's font draws a glyph unlike the code page's usual one.
char32_t lookOf(uint8_t code) {
    switch (code) {
        case 0x00: case 0xFF: return U' ';
        case 0xF6: return U'\u00A9';  // the circled C of the credit line
        case 0xDA: return U'\u256D';  // the frame's rounded corners
        case 0xBF: return U'\u256E';
        case 0xC0: return U'\u2570';
        case 0xD9: return U'\u256F';
        case 0xB3: return U'\u2502';
        case 0xC4: return U'\u2500';
        default: return unicodeOfCp437(code);
    }
}

std::array<std::string, 256> buildGlyphs() {
    std::array<std::string, 256> glyphs;
    for (unsigned code = 0; code < 256; ++code) appendUtf8(glyphs[code], lookOf(static_cast<uint8_t>(code)));
    return glyphs;
}

}  // namespace

const std::string& terminalGlyph(uint8_t code) {
    static const std::array<std::string, 256> glyphs = buildGlyphs();
    return glyphs[code];
}

}  // namespace host
