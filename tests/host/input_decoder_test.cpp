#include "platform/host/frontend/terminal/input_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<uint8_t> decode(const std::string& bytes, bool timeOut = true) {
    host::InputDecoder decoder;
    for (unsigned char c : bytes) decoder.feed(c);
    if (timeOut) decoder.timeOut();
    return decoder.codes;
}

typedef std::vector<uint8_t> Codes;

TEST(InputDecoder, KeysBecomeThePcsCodes) {
    const struct {
        const char* what;
        std::string bytes;
        Codes codes;
        // clang-format off
    } cases[] = {
        {"letters", "aZ", {'a', 'Z'}},
        {"Enter", "\r", {13}},
        {"Backspace as DEL or BS", "\x7F\x08", {8, 8}},
        {"Tab", "\t", {9}},
        {"a lone Esc once nothing follows", "\x1B", {27}},
        {"Esc Esc", "\x1B\x1B", {27, 27}},
        {"Esc then a letter", "\x1Bq", {27, 'q'}},
        {"arrows", "\x1B[A\x1B[B\x1B[C\x1B[D", {0, 72, 0, 80, 0, 77, 0, 75}},
        {"application-mode arrows", "\x1BOA\x1BOB", {0, 72, 0, 80}},
        {"arrow with a modifier", "\x1B[1;5A", {0, 72}},
        {"page keys", "\x1B[5~\x1B[6~", {0, 73, 0, 81}},
        {"home and end", "\x1B[H\x1B[F\x1B[1~\x1B[4~", {0, 71, 0, 79, 0, 71, 0, 79}},
        {"insert and delete", "\x1B[2~\x1B[3~", {0, 82, 0, 83}},
        {"F1 to F4", "\x1BOP\x1BOQ\x1BOR\x1BOS", {0, 59, 0, 60, 0, 61, 0, 62}},
        {"F5 to F10", "\x1B[15~\x1B[17~\x1B[21~", {0, 63, 0, 64, 0, 68}},
        {"Linux console F1", "\x1B[[A", {0, 59}},
        {"e acute", "\xC3\xA9", {0x82}},
        {"capital E acute", "\xC3\x89", {0x90}},
        {"a character code page 437 lacks", "\xE2\x82\xAC" "a", {'a'}},
        {"an unknown sequence", "\x1B[200~x", {'x'}},
        {"a broken UTF-8 character", "\xC3" "a", {'a'}},
        {"a long number", "\x1B[99999999999999~b", {'b'}},
        {"Ctrl-@ is 0 and scan code 3, not half an extended key", std::string("\0a", 2), {0, 3, 'a'}},
    };
    // clang-format on
    for (const auto& c : cases) EXPECT_EQ(decode(c.bytes), c.codes) << c.what;
}

TEST(InputDecoder, EscWaitsForWhatMayFollow) {
    host::InputDecoder decoder;
    decoder.feed(0x1B);
    EXPECT_TRUE(decoder.codes.empty());
    EXPECT_TRUE(decoder.pending());
    decoder.feed('[');
    decoder.feed('B');
    EXPECT_EQ(decoder.codes, (Codes{0, 80}));
    EXPECT_FALSE(decoder.pending());
}

TEST(InputDecoder, CtrlCIsCtrlBreak) {
    host::InputDecoder decoder;
    decoder.feed('a');
    decoder.feed(0x03);
    EXPECT_TRUE(decoder.breakRequested);
    EXPECT_EQ(decoder.codes, Codes{'a'});
}

}  // namespace
