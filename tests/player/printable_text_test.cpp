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

}  // namespace
