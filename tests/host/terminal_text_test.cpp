/*
 * Checks that printableUtf8 keeps well-formed text as it is and writes each byte of a control
 * character or a malformed sequence as a visible \xNN.
 */
#include <gtest/gtest.h>

#include <string>

#include "terminal/cp437_text.h"

namespace {

// Text from data printed to a terminal: no byte of it may start a control sequence.
TEST(TerminalText, NoControlFromDataReachesTheTerminal) {
    // E0 82 9B would decode to 9B, the C1 control CSI, in more bytes than it needs, so all three
    // are escaped. The length 9 keeps the NUL inside its string from ending it early. Literals are
    // split after \x9B because the digits that follow would be read into the escape.
    const struct {
        const char* what;
        std::string in, out;
        // clang-format off
    } cases[] = {
        {"plain text", "Aerodrome 1996", "Aerodrome 1996"},
        {"accents", "Ch\xC3\xA2teau", "Ch\xC3\xA2teau"},
        {"OSC 52 and a title", "x\x1B]52;c;aGk=\x07\x1B]0;PWNED\x07\x1B[2J",
         "x\\x1B]52;c;aGk=\\x07\\x1B]0;PWNED\\x07\\x1B[2J"},
        {"CR, LF, BS, NUL", std::string("a\rb\nc\bd\0e", 9), "a\\x0Db\\x0Ac\\x08d\\x00e"},
        {"DEL", "a\x7F", "a\\x7F"},
        {"a C1 control (CSI)", "a\xC2\x9B" "31m", "a\\xC2\\x9B31m"},
        {"a no-break space is kept", "a\xC2\xA0" "b", "a\xC2\xA0" "b"},
        {"a broken sequence", "a\xC3", "a\\xC3"},
        {"a raw CSI byte", "a\x9B" "2J", "a\\x9B2J"},
        {"four bytes", "\xF0\x9F\x8E\xB5", "\xF0\x9F\x8E\xB5"},
        {"CSI written overlong", "a\xE0\x82\x9B" "31m", "a\\xE0\\x82\\x9B31m"},
        {"a surrogate", "a\xED\xA0\x80", "a\\xED\\xA0\\x80"},
    };
    // clang-format on
    for (const auto& c : cases) EXPECT_EQ(host::printableUtf8(c.in), c.out) << c.what;
}

}  // namespace
