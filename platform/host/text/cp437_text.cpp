#include "platform/host/text/cp437_text.h"

#include "platform/host/text/cp437.h"

namespace host {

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
        if (c < 0x80) out += static_cast<char>(c);
        else appendUtf8(out, unicodeOfCp437(c));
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
        unsigned length = lead < 0x80 ? 1 : (lead >> 5) == 0x06 ? 2 : (lead >> 4) == 0x0E ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
        if (length == 0 || i + length > utf8.size()) {
            if (standIn != 0) out += standIn;
            ++i;
            continue;
        }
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

}  // namespace host
