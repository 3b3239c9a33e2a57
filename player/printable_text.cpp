#include "player/printable_text.h"

#include "platform/host/text/cp437_text.h"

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

}  // namespace player
