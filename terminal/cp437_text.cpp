/*
 * Converts text between code page 437 and UTF-8, and makes UTF-8 fit to print. The functions that
 * take UTF-8 apart step through it by the length utf8SequenceAt returns, and count a 0 as one
 * broken byte so that the loop still moves on. Both conversions to the code page run through one
 * loop and differ only in what they put for a character it lacks. Text of several lines is cut at
 * each LF and escaped piece by piece.
 */
#include "terminal/cp437_text.h"

#include "terminal/cp437.h"

namespace host {

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        // U+2502 leaves here as E2 94 82: its top 4 bits, then 6 and 6.
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

size_t utf8SequenceAt(const std::string& text, size_t at, char32_t& codePoint) {
    // The position must lie before the end: at the end the string's closing null would pass for an
    // ASCII character.
    const unsigned char lead = static_cast<unsigned char>(text[at]);
    size_t length = 0;
    char32_t lowest = 0;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    }
    // 80 to BF only continue a sequence, and C0 and C1 could only start overlong ASCII, so none of
    // them is a lead.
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
    // The lead byte alone does not rule these out: E0 80 80 comes to 0, below 800h, and ED A0 80
    // to the surrogate D800h. The code point has been written by now, so callers must test the
    // length first.
    if (codePoint < lowest || codePoint > 0x10FFFF || (codePoint >= 0xD800 && codePoint <= 0xDFFF)) return 0;
    return length;
}

std::string utf8OfCp437(const std::string& cp437) {
    std::string out;
    for (unsigned char c : cp437) {
        // Control codes stay themselves in names and console text.
        if (c < 0x80)
            out += static_cast<char>(c);
        else
            appendUtf8(out, unicodeOfCp437(c));
    }
    return out;
}

namespace {

// Each character of the UTF-8 text as code page 437, with the given stand-in (0: none) for
// those it lacks and for broken sequences.
std::string convertUtf8(const std::string& utf8, char standIn) {
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        char32_t c = 0;
        const size_t length = utf8SequenceAt(utf8, i, c);
        if (length == 0) {
            if (standIn != 0) out += standIn;
            // Only the bad byte is passed over, so E2 41 still yields the A.
            ++i;
            continue;
        }
        i += length;
        uint8_t code = 0;
        if (c < 0x80)
            out += static_cast<char>(c);
        else if (cp437OfUnicode(c, code))
            out += static_cast<char>(code);
        else if (standIn != 0)
            out += standIn;
    }
    return out;
}

}  // namespace

std::string cp437OfUtf8(const std::string& utf8) { return convertUtf8(utf8, '?'); }

std::string typedCp437OfUtf8(const std::string& utf8) { return convertUtf8(utf8, 0); }

std::string printableUtf8(const std::string& utf8) {
    static const char digits[] = "0123456789ABCDEF";
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        char32_t c = 0;
        size_t length = utf8SequenceAt(utf8, i, c);
        // A C1 control is well formed in two bytes: C2 9B decodes to 9Bh and is shown as \xC2\x9B.
        const bool control = length == 0 || c < 0x20 || (c >= 0x7F && c <= 0x9F);
        if (length == 0) length = 1;
        if (!control)
            out.append(utf8, i, length);
        else
            for (size_t k = i; k < i + length; ++k) {
                const unsigned char byte = static_cast<unsigned char>(utf8[k]);
                out += std::string("\\x") + digits[byte >> 4] + digits[byte & 15];
            }
        i += length;
    }
    return out;
}

std::string printableLines(const std::string& utf8) {
    std::string out;
    for (size_t start = 0;;) {
        const size_t end = utf8.find('\n', start);
        out += printableUtf8(utf8.substr(start, end == std::string::npos ? std::string::npos : end - start));
        // After a final LF the last piece is empty, so the result ends in LF too.
        if (end == std::string::npos) return out;
        out += '\n';
        start = end + 1;
    }
}

}  // namespace host
