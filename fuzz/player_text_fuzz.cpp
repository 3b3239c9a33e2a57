// Any bytes as a module's title, names, message, format and path: what the player prints of
// them, in its header and its texts view, is well-formed UTF-8 with no control character in it.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "player/player_screen.h"

namespace {

void checkPrintable(const std::string& text) {
    for (size_t at = 0; at < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[at]);
        const size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : 2;
        if (lead >= 0x80 && (lead < 0xC2 || lead > 0xF4)) std::abort();
        if (at + length > text.size()) std::abort();
        // The mask keeps the lead byte's payload bits: for length 3, 0x7F >> 3 is 0x0F, so E2 82
        // AC gives 2, then 0x82, then U+20AC.
        char32_t codePoint = length == 1 ? lead : lead & (0x7F >> length);
        for (size_t i = 1; i < length; ++i) {
            const unsigned char next = static_cast<unsigned char>(text[at + i]);
            if ((next & 0xC0) != 0x80) std::abort();
            codePoint = (codePoint << 6) | (next & 0x3F);
        }
        // Tested on the decoded value, since U+0080 to U+009F arrive as two bytes, C2 80 to C2 9F,
        // neither of them below 0x20 or equal to 0x7F.
        if (codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F)) std::abort();
        at += length;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    player::ModuleInfo info;
    info.title = bytes;
    info.format = bytes.substr(size / 5);
    info.tracker = bytes.substr(0, size / 5);
    info.message = bytes.substr(size / 3);
    info.slots = 3;
    info.names = {{1, bytes.substr(size / 2)}, {3, bytes.substr(0, size / 3)}};
    info.sampleSlots = 2;
    info.sampleNames = {{2, bytes.substr(size / 6)}};
    player::HeaderFacts facts;
    facts.path = bytes.substr(size / 4);
    facts.notice = bytes;
    for (const std::string& line : player::headerLines(info, facts)) checkPrintable(line);
    for (const std::string& line : player::moduleTexts(info)) checkPrintable(line);
    return 0;
}
