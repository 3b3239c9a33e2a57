#include "player/printable_text.h"

#include "terminal/cp437.h"
#include "terminal/cp437_text.h"
#include "terminal/glyphs.h"

namespace player {

namespace {

bool isControl(char32_t codePoint) { return codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F); }

}  // namespace

std::string printableText(const std::string& utf8) {
    std::string printable;
    size_t at = 0;
    while (at < utf8.size()) {
        char32_t codePoint = 0;
        const size_t length = host::utf8SequenceAt(utf8, at, codePoint);
        if (length == 0 || isControl(codePoint)) {
            printable += '?';
            at += length == 0 ? 1 : length;
        } else {
            printable.append(utf8, at, length);
            at += length;
        }
    }
    return printable;
}

std::string inCharacterSet(const std::string& utf8, const std::string& codeset) {
    if (codeset == "UTF-8" || codeset == "utf8") return utf8;
    // The player writes for one terminal: the table is made once for its character set.
    static std::string madeFor;
    static host::GlyphTable glyphs;
    if (madeFor != codeset) {
        glyphs = host::glyphsFor(codeset);
        madeFor = codeset;
    }
    std::string shown;
    size_t at = 0;
    while (at < utf8.size()) {
        char32_t codePoint = 0;
        const size_t length = host::utf8SequenceAt(utf8, at, codePoint);
        uint8_t code = 0;
        if (length == 1 && codePoint < 0x80) shown += static_cast<char>(codePoint);
        // Only where the table's glyph is this very character (the system's font draws a
        // few codes otherwise).
        else if (length != 0 && host::cp437OfUnicode(codePoint, code) &&
                 host::utf8Glyphs()[code] == utf8.substr(at, length))
            shown += glyphs[code];
        else
            shown += '?';
        at += length == 0 ? 1 : length;
    }
    return shown;
}

}  // namespace player
