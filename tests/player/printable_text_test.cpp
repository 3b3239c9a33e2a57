#include "player/printable_text.h"

#include <gtest/gtest.h>

namespace {

TEST(PrintableText, ControlCharactersAndBrokenUtf8BecomeQuestionMarks) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"Aerodrome", "Aerodrome"},
        {"R\xC3\xAAve \xC2\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x8E\xB5",
         "R\xC3\xAAve \xC2\xA9 \xE6\x97\xA5\xE6\x9C\xAC \xF0\x9F\x8E\xB5"},
        {"\x1b]0;owned\x07title", "?]0;owned?title"},  // retitling the terminal
        {"a\x1b[2Jb", "a?[2Jb"},                       // clearing it
        {"line\r\nbreak\ttab\b", "line??break?tab?"},
        {"del\x7F", "del?"},
        {"c1 \xC2\x9B"
         "31m \xC2\x85",
         "c1 ?31m ?"},  // CSI and NEL as UTF-8
        {"raw \x9B"
         "31m",
         "raw ?31m"},  // CSI as a lone byte
        {"over\xC0\xAFlong", "over??long"},
        {"surrogate \xED\xA0\x80", "surrogate ???"},
        {"cut \xE6\x97", "cut ??"},
        {"\xFF\xFE", "??"},
        {std::string("nul\0x", 5), "nul?x"},
    };
    for (const auto& c : cases) EXPECT_EQ(player::printableText(c.in), c.out) << c.in;
}

// In a terminal whose character set is not UTF-8 no byte of a UTF-8 sequence goes out (0x9B
// would be a CSI on the Linux console): each character as the set has it, else a look-alike.
TEST(PrintableText, OtherCharacterSetsGetTheirOwnBytesOrLookAlikes) {
    const struct {
        const char* codeset;
        std::string in, out;
    } cases[] = {
        {"UTF-8", "\xC3\x89t\xC3\xA9 \xC5\x9B", "\xC3\x89t\xC3\xA9 \xC5\x9B"},
        {"ANSI_X3.4-1968",
         "\xC3\x89t\xC3\xA9 Fum\xC3\xA9"
         "e",
         "Ete Fumee"},
        {"ANSI_X3.4-1968", "Gar\xC3\xA7on \xC3\x9C \xC2\xBD \xE2\x96\x88", "Garcon U % #"},
        {"ANSI_X3.4-1968", "\xC5\x9B \xE6\x97\xA5 \xC3\xB7", "? ? ?"},  // none in the table, or drawn otherwise
        {"ISO-8859-1", "\xC3\x89t\xC3\xA9 \xC2\xBD", "\xC9t\xE9 \xBD"},
        {"ISO-8859-1", "\xC5\x9B \xE2\x96\x88", "? #"},
        {"ANSI_X3.4-1968", "broken \xC3", "broken ?"},
    };
    for (const auto& c : cases) EXPECT_EQ(player::inCharacterSet(c.in, c.codeset), c.out) << c.codeset << ": " << c.in;
}

}  // namespace
