/*
 * Converts text between code page 437 and UTF-8 one character at a time, leaving the mapping of
 * single characters to unicodeOfCp437() and cp437OfUnicode(). Both ways into code page 437 share
 * convertUtf8() and differ only in what replaces a character that has no code. printableUtf8()
 * starts and ends in UTF-8: it copies whole sequences as they are and replaces control codes and
 * broken sequences.
 */
#include "platform/host/text/cp437_text.h"

#include "platform/host/text/cp437.h"

namespace host {

// The lead byte tells the length and holds the top bits, each later byte six more: U+2588 becomes
// E2 96 88.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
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
        const unsigned char lead = static_cast<unsigned char>(utf8[i]);
        // The lead byte's high bits give the length; 0 marks a byte that cannot start a sequence,
        // such as a stray continuation byte.
        unsigned length = lead < 0x80           ? 1
                          : (lead >> 5) == 0x06 ? 2
                          : (lead >> 4) == 0x0E ? 3
                          : (lead >> 3) == 0x1E ? 4
                                                : 0;
        if (length == 0 || i + length > utf8.size()) {
            if (standIn != 0) out += standIn;
            ++i;
            continue;
        }
        // The mask keeps the lead's payload: 1Fh for two bytes, 0Fh for three, 07h for four.
        char32_t c = length == 1 ? lead : lead & (0x7F >> length);
        for (unsigned k = 1; k < length; ++k) c = (c << 6) | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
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
    std::string out;
    for (size_t i = 0; i < utf8.size();) {
        const unsigned char c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x20 || c == 0x7F) {
            // NUL becomes a plain space; the other control codes go through the code page's glyph
            // table.
            appendUtf8(out, c == 0 ? U' ' : unicodeOfCp437(c));
            ++i;
            continue;
        }
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
            continue;
        }
        // A whole sequence of the right length, not a C1 control, or a '?'.
        const size_t length = c >= 0xF0 && c <= 0xF4 ? 4 : c >= 0xE0 ? 3 : c >= 0xC2 && c <= 0xDF ? 2 : 0;
        // Leads from F5h up were given length 3 by the test for E0h and above, so they are refused
        // here. The size test comes before the loop, which would otherwise index past the end.
        bool whole = length != 0 && c <= 0xF4 && i + length <= utf8.size();
        for (size_t k = 1; whole && k < length; ++k) whole = (static_cast<unsigned char>(utf8[i + k]) & 0xC0) == 0x80;
        if (!whole) {
            out += '?';
            ++i;
            continue;
        }
        // C2 80 to C2 9F encode the C1 controls U+0080 to U+009F; both bytes go, for a single '?'.
        if (c == 0xC2 && static_cast<unsigned char>(utf8[i + 1]) < 0xA0) {
            out += '?';
            i += 2;
            continue;
        }
        out.append(utf8, i, length);
        i += length;
    }
    return out;
}

}  // namespace host
