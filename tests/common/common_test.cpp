/*
 * Checks the small text helpers: bounded texts that drop what does not fit, decimal numbers as
 * text, and an upper-case copy limited to ASCII letters.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/bounded_text.h"
#include "common/number_text.h"
#include "common/upper_copy.h"

namespace {

template <uint16_t N>
std::string str(const BoundedText<N>& text) {
    // Goes by length, because the shorter texts have no zero to end them.
    return std::string(text.chars, text.length);
}

TEST(BoundedText, AssigningAndJoiningKeepTheFirstCharacters) {
    BoundedText<5> text;
    text.assign("abcdefgh");
    EXPECT_EQ(str(text), "abcde");
    text.assign("ab");
    text.append("cdefg");
    EXPECT_EQ(str(text), "abcde");
    text.append('z');
    EXPECT_EQ(str(text), "abcde");

    BoundedText<3> shorter;
    shorter.assign(text);
    EXPECT_EQ(str(shorter), "abc");
    shorter.cut(1);
    EXPECT_EQ(str(shorter), "a");
    // Cutting beyond the present length leaves the text as it is and never lengthens it.
    shorter.cut(7);
    EXPECT_EQ(str(shorter), "a");
}

TEST(BoundedText, FullCapacityOf255KeepsAZeroBehind) {
    Text text;
    // The last 45 of the 300 are dropped; the length stays at 255 and does not wrap.
    for (int i = 0; i < 300; ++i) text.append('x');
    EXPECT_EQ(text.length, 255);
    EXPECT_EQ(text.chars[255], 0);
    text.assign("path");
    text.append("\\more");
    EXPECT_STREQ(text.cString(), "path\\more");
    text.cut(2);
    EXPECT_STREQ(text.cString(), "pa");
    // 23 characters and one byte of length.
    EXPECT_EQ(sizeof(BoundedText<23>), 24u) << "the short texts keep no zero";
}

TEST(NumberText, DecimalWithoutPadding) {
    const struct {
        int32_t value;
        const char* text;
    } cases[] = {
        {0, "0"}, {7, "7"}, {100, "100"}, {-42, "-42"}, {2147483647, "2147483647"}, {-2147483647 - 1, "-2147483648"}};
    for (const auto& c : cases) EXPECT_EQ(str(numberText(c.value)), c.text) << c.value;
}

TEST(UpperCopy, OnlyAtoZChange) {
    // { follows z directly in ASCII, so it would change if the range reached one too far.
    const Text text = textOf<255>("mod \x82\x90 z{a}");
    EXPECT_EQ(str(upperCopy(text)), "MOD \x82\x90 Z{A}");
}

}  // namespace
