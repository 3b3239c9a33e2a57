#include <gtest/gtest.h>

#include <string>

#include "terminal/cp437_text.h"

namespace {

// Text from data printed to a terminal: no byte of it may start a control sequence.
TEST(TerminalText, NoControlFromDataReachesTheTerminal) {
    const struct {
        const char* what;
        std::string in, out;
        // clang-format off
    } cases[] = {
        {"plain text", "Aerodrome 1996", "Aerodrome 1996"},
        {"accents", "Ch\xC3\xA2teau", "Ch\xC3\xA2teau"},
        {"an escape sequence", "\x1B]0;owned\x07title", "\xE2\x86\x90]0;owned\xE2\x80\xA2title"},
        {"CR, LF, BS, NUL", std::string("a\rb\nc\bd\0e", 9), "a\xE2\x99\xAA" "b\xE2\x97\x99" "c\xE2\x97\x98" "d e"},
        {"DEL", "a\x7F", "a\xE2\x8C\x82"},
        {"a C1 control (CSI)", "a\xC2\x9B" "31m", "a?31m"},
        {"a no-break space is kept", "a\xC2\xA0" "b", "a\xC2\xA0" "b"},
        {"a broken sequence", "a\xC3", "a?"},
        {"a lone continuation byte", "a\x9B" "2J", "a?2J"},
        {"four bytes", "\xF0\x9F\x8E\xB5", "\xF0\x9F\x8E\xB5"},
        {"CSI written overlong", "a\xE0\x82\x9B" "31m", "a???31m"},
        {"a surrogate", "a\xED\xA0\x80", "a???"},
    };
    // clang-format on
    for (const auto& c : cases) EXPECT_EQ(host::printableUtf8(c.in), c.out) << c.what;
}

}  // namespace
