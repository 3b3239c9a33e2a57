#include "terminal/glyphs.h"

#include <iconv.h>

#include <cstring>

#include "terminal/cp437.h"
#include "terminal/cp437_text.h"

namespace host {

namespace {

// Where the system's font draws a glyph unlike the code page's usual one.
char32_t lookOf(uint8_t code) {
    switch (code) {
        case 0x00:
        case 0xFF: return U' ';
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

GlyphTable buildUtf8Glyphs() {
    GlyphTable glyphs;
    for (unsigned code = 0; code < 256; ++code) appendUtf8(glyphs[code], lookOf(static_cast<uint8_t>(code)));
    return glyphs;
}

// The ASCII look-alike of each glyph that is not ASCII, for a character set without it:
// letters without their accents, arrows and pointers as > < ^ v, frames of + - |, shades
// and blocks as #.
char asciiLookOf(uint8_t code) {
    static const char controls[] = " oo****.#o#oo***><|!PS_|^v><L-^v";
    static const char high[] =
        "CueaaaaceeeiiiAAEaAooouuyOUcLYPfaiounNao?--%%!<>"
        "###|++++++|+++++++++-++++++++-+++++++++++++#####"
        "asGnEoutOOOd8oen=+><()c~o..vn2# ";
    static_assert(sizeof controls == 33 && sizeof high == 129);
    if (code < 0x20) return controls[code];
    if (code >= 0x80) return high[code - 0x80];
    return code == 0x7F ? '^' : static_cast<char>(code);
}

}  // namespace

const GlyphTable& utf8Glyphs() {
    static const GlyphTable glyphs = buildUtf8Glyphs();
    return glyphs;
}

GlyphTable glyphsFor(const std::string& codeset) {
    if (codeset == "UTF-8" || codeset == "utf8") return utf8Glyphs();
    GlyphTable glyphs;
    const iconv_t converter = iconv_open(codeset.c_str(), "UTF-8");
    for (unsigned code = 0; code < 256; ++code) {
        const char32_t look = lookOf(static_cast<uint8_t>(code));
        std::string& glyph = glyphs[code];
        if (look >= 0x20 && look < 0x7F) {
            glyph = static_cast<char>(look);
            continue;
        }
        // One byte that is no control code, or the ASCII stand-in: a cell must stay one cell.
        char out[8] = {};
        if (converter != reinterpret_cast<iconv_t>(-1)) {
            std::string in;
            appendUtf8(in, look);
            char* inAt = in.data();
            size_t inLeft = in.size();
            char* outAt = out;
            size_t outLeft = sizeof out;
            iconv(converter, nullptr, nullptr, nullptr, nullptr);
            const bool converted = iconv(converter, &inAt, &inLeft, &outAt, &outLeft) != static_cast<size_t>(-1) &&
                                   inLeft == 0 && outAt - out == 1;
            const unsigned char byte = static_cast<unsigned char>(out[0]);
            if (converted && byte >= 0xA0) {
                glyph = std::string(1, out[0]);
                continue;
            }
        }
        glyph = std::string(1, asciiLookOf(static_cast<uint8_t>(code)));
    }
    if (converter != reinterpret_cast<iconv_t>(-1)) iconv_close(converter);
    return glyphs;
}

std::array<std::string, 128> typedUtf8For(const std::string& codeset) {
    std::array<std::string, 128> typed;
    const iconv_t converter = iconv_open("UTF-8", codeset.c_str());
    if (converter == reinterpret_cast<iconv_t>(-1)) return typed;
    for (unsigned byte = 0xA0; byte < 0x100; ++byte) {
        char in[1] = {static_cast<char>(byte)};
        char out[8] = {};
        char* inAt = in;
        size_t inLeft = 1;
        char* outAt = out;
        size_t outLeft = sizeof out;
        iconv(converter, nullptr, nullptr, nullptr, nullptr);
        if (iconv(converter, &inAt, &inLeft, &outAt, &outLeft) != static_cast<size_t>(-1) && inLeft == 0)
            typed[byte - 0x80] = std::string(out, static_cast<size_t>(outAt - out));
    }
    iconv_close(converter);
    return typed;
}

}  // namespace host
