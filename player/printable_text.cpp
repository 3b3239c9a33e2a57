#include "player/printable_text.h"

namespace player {

namespace {

// The length of the well-formed UTF-8 sequence at the text's position, or 0.
size_t sequenceLength(const std::string& text, size_t at, char32_t& codePoint) {
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    size_t length = 0;
    char32_t lowest = 0;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1F;
        lowest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0F;
        lowest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07;
        lowest = 0x10000;
    } else {
        return 0;
    }
    if (at + length > text.size()) return 0;
    for (size_t i = 1; i < length; ++i) {
        const unsigned char next = static_cast<unsigned char>(text[at + i]);
        if ((next & 0xC0) != 0x80) return 0;
        codePoint = (codePoint << 6) | (next & 0x3F);
    }
    if (codePoint < lowest || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return 0;
    return length;
}

bool isControl(char32_t codePoint) { return codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F); }

}  // namespace

std::string printableText(const std::string& utf8) {
    std::string printable;
    size_t at = 0;
    while (at < utf8.size()) {
        char32_t codePoint = 0;
        const size_t length = sequenceLength(utf8, at, codePoint);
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

}  // namespace player
