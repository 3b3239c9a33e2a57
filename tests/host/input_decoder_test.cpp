/*
 * Feeds raw terminal bytes to host::InputDecoder and compares the codes it collects with the
 * expected ones: one byte for a plain key, or 0 and then a scan code for an extended key. Bytes go
 * in through feed, pending tells whether an incomplete key is held, and timeOut settles what the
 * held bytes mean when nothing more comes. No test sleeps: calling timeOut, or leaving it out,
 * stands for time passing. Each case builds a new decoder, so a half-read key can't leak into the
 * next one.
 */
#include "terminal/input_decoder.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Runs the whole string through one decoder with no pause between bytes. The closing timeOut
// settles a trailing Esc, which would otherwise stay held and give no code, and it must do no harm
// when nothing is held, as after "aZ".
std::vector<uint8_t> decode(const std::string& bytes, bool timeOut = true) {
    host::InputDecoder decoder;
    // Going through unsigned char keeps bytes from 0x80 up, such as 0xC3, from turning negative
    // where char is signed.
    for (unsigned char c : bytes) decoder.feed(c);
    if (timeOut) decoder.timeOut();
    return decoder.codes;
}

typedef std::vector<uint8_t> Codes;

TEST(InputDecoder, KeysBecomeThePcsCodes) {
    const struct {
        const char* what;
        // Some literals are cut in two because a hex escape swallows every hex digit after it:
        // "\x1B" "a" is two bytes, while "\x1Ba" would be one oversized escape. The string holding
        // a zero byte is given its length, or it would end at that zero.
        std::string bytes;
        // Keys without a code leave nothing behind, not even their Esc: "\x1B,a" gives only 'a'.
        // An Esc that can't belong to what follows stands alone, so "\x1B\x1B[A" gives 27, then 0
        // and 72.
        Codes codes;
        // clang-format off
    } cases[] = {
        {"letters", "aZ", {'a', 'Z'}},
        {"Enter", "\r", {13}},
        {"Ctrl-J is code 10, not Enter", "a\n", {'a', 10}},
        {"Backspace as DEL or BS", "\x7F\x08", {8, 8}},
        {"Tab", "\t", {9}},
        {"a lone Esc once nothing follows", "\x1B", {27}},
        {"Esc Esc", "\x1B\x1B", {27, 27}},
        {"Alt+P, as the terminal sends it: 0 and the scan code of P", "\x1Bp", {0, 25}},
        {"Alt with a capital is the same key", "\x1BP", {0, 25}},
        {"Alt+A, Alt+K, Alt+M", "\x1B" "a" "\x1B" "k" "\x1B" "m", {0, 30, 0, 37, 0, 50}},
        {"Alt+Q and Alt+Z, the first of their rows", "\x1Bq\x1Bz", {0, 16, 0, 44}},
        {"Alt with digits, '-' and '='", "\x1B" "1" "\x1B" "9" "\x1B" "0" "\x1B-\x1B=", {0, 120, 0, 128, 0, 129, 0, 130, 0, 131}},
        {"Alt with a sign the PC has no code for", "\x1B,a", {'a'}},
        {"Alt+Enter and Alt+Backspace have none either", "\x1B\r\x1B\x7F" "b", {'b'}},
        {"Alt with an accented letter", "\x1B\xC3\xA9" "c", {'c'}},
        {"Alt+O once nothing follows", "\x1BO", {0, 24}},
        {"Esc Esc Esc", "\x1B\x1B\x1B", {27, 27, 27}},
        {"Esc then an arrow", "\x1B\x1B[A", {27, 0, 72}},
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

// Keys as a person types them: each group of bytes arrives together, and between two groups
// more than the escape delay passes (the reader then calls timeOut), unless the case says
// the groups came within it (a slow line that splits what one key sends).
TEST(InputDecoder, BytesTogetherOrApart) {
    const struct {
        const char* what;
        std::vector<std::string> arrivals;
        // Covers the gaps between arrivals only; after the last one the delay passes in every
        // case.
        bool withinTheDelay;
        Codes codes;
        // clang-format off
    } cases[] = {
        {"Esc, then Esc at a person's pace", {"\x1B", "\x1B"}, false, {27, 27}},
        {"Esc Esc together", {"\x1B\x1B"}, false, {27, 27}},
        {"Esc, then a letter at a person's pace", {"\x1B", "p"}, false, {27, 'p'}},
        {"Alt+P together", {"\x1Bp"}, false, {0, 25}},
        {"Esc and a letter within the delay", {"\x1B", "p"}, true, {0, 25}},
        {"an arrow split by a slow line", {"\x1B", "[", "A"}, true, {0, 72}},
        {"an arrow split by a slow line after the Esc", {"\x1B", "[B"}, true, {0, 80}},
        {"Esc, then '[' and 'A' typed", {"\x1B", "[", "A"}, false, {27, '[', 'A'}},
        {"Esc, then O typed", {"\x1B", "O"}, false, {27, 'O'}},
        {"Esc, then Enter", {"\x1B", "\r"}, false, {27, 13}},
        {"Esc Esc, then an arrow", {"\x1B", "\x1B", "\x1B[A"}, false, {27, 27, 0, 72}},
        {"a letter split from its second byte", {"\xC3", "\xA9"}, true, {0x82}},
        {"half a letter, then nothing", {"\xC3", "a"}, false, {'a'}},
        {"Alt+O, then A typed", {"\x1BO", "A"}, false, {0, 24, 'A'}},
        {"Ctrl-J and Enter apart", {"\n", "\r"}, false, {10, 13}},
    };
    // clang-format on
    for (const auto& c : cases) {
        host::InputDecoder decoder(25);
        for (const std::string& arrival : c.arrivals) {
            for (unsigned char byte : arrival) decoder.feed(byte);
            // Decides between one key and several. With Esc, '[' and 'A' apart, Esc is settled as
            // 27 before '[' arrives, so the other two are plain characters; within the delay all
            // three stay one key, 0 and 72.
            if (!c.withinTheDelay && decoder.pending()) decoder.timeOut();
        }
        if (decoder.pending()) decoder.timeOut();
        EXPECT_EQ(decoder.codes, c.codes) << c.what;
    }
}

// A terminal that answered the cursor query too late: its report, whole or split across
// reads, is dropped once, never read as F3; before any late answer is expected, and after
// the one expected, the same bytes are the keys they look like (Shift-F3 is ESC [ 1 ; 2 R).
TEST(InputDecoder, ALateCursorReportIsNoKey) {
    const struct {
        const char* what;
        // Whether the decoder is told, before the first byte, that a report may still come.
        bool expected;
        std::vector<std::string> arrivals;
        Codes codes;
        // clang-format off
    } cases[] = {
        {"a late report, then a key", true, {"\x1B[12;40R", "k"}, {'k'}},
        {"a late report split by a slow line", true, {"\x1B[1", "2;4", "0R"}, {}},
        {"a key, then the late report", true, {"a", "\x1B[5;7R"}, {'a'}},
        {"only one report is swallowed", true, {"\x1B[5;7R", "\x1B[1;2R"}, {0, 61}},
        {"F3 itself stays F3", true, {"\x1BOR", "\x1B[5;7R"}, {0, 61}},
        {"no query timed out: Shift-F3", false, {"\x1B[1;2R"}, {0, 61}},
    };
    // clang-format on
    for (const auto& c : cases) {
        host::InputDecoder decoder(25);
        // Ordinary keys don't use up the expectation: after "a", or after F3 sent as ESC O R, the
        // report that follows is still dropped.
        if (c.expected) decoder.expectLateCursorReport();
        // No timeOut between arrivals, so the pieces "1", "2;4" and "0R" join into one report for
        // 12;40.
        for (const std::string& arrival : c.arrivals)
            for (unsigned char byte : arrival) decoder.feed(byte);
        if (decoder.pending()) decoder.timeOut();
        EXPECT_EQ(decoder.codes, c.codes) << c.what;
    }
}

// How long the reader waits for the rest of a key: the escape delay, from ESCDELAY as
// curses takes it; nothing to wait for when no key is incomplete.
TEST(InputDecoder, TheEscapeDelayIsEscdelay) {
    const char* saved = std::getenv("ESCDELAY");
    // Copied because setenv and unsetenv may invalidate the pointer from getenv. Afterwards that
    // pointer serves only to tell a variable that was unset from one that was empty.
    const std::string savedValue = saved ? saved : "";
    // nullptr means unset. Zero is a valid delay, while empty, non-numeric, negative and huge
    // values fall back to 25.
    const struct {
        const char* value;
        int milliseconds;
    } cases[] = {{nullptr, 25}, {"100", 100}, {"0", 0}, {"", 25}, {"ten", 25}, {"-5", 25}, {"99999999", 25}};
    for (const auto& c : cases) {
        if (c.value)
            setenv("ESCDELAY", c.value, 1);
        else
            unsetenv("ESCDELAY");
        // Built after the variable changes, so the value under test is the one it finds.
        host::InputDecoder decoder;
        // EXPECT rather than ASSERT matters here: a failure must not leave the function before the
        // environment is restored below.
        EXPECT_EQ(decoder.waitMilliseconds(), -1) << (c.value ? c.value : "unset");
        decoder.feed(0x1B);
        EXPECT_EQ(decoder.waitMilliseconds(), c.milliseconds) << (c.value ? c.value : "unset");
        decoder.feed('[');
        // A further byte of the same key doesn't shorten the wait; the full delay is reported
        // again.
        EXPECT_EQ(decoder.waitMilliseconds(), c.milliseconds) << (c.value ? c.value : "unset");
        decoder.feed('A');
        EXPECT_EQ(decoder.waitMilliseconds(), -1) << (c.value ? c.value : "unset");
    }
    if (saved)
        setenv("ESCDELAY", savedValue.c_str(), 1);
    else
        unsetenv("ESCDELAY");
}

TEST(InputDecoder, EscWaitsForWhatMayFollow) {
    host::InputDecoder decoder;
    decoder.feed(0x1B);
    EXPECT_TRUE(decoder.codes.empty());
    EXPECT_TRUE(decoder.pending());
    decoder.feed('[');
    decoder.feed('B');
    // The extra parentheses keep the macro from splitting its arguments at the comma inside the
    // braces.
    EXPECT_EQ(decoder.codes, (Codes{0, 80}));
    EXPECT_FALSE(decoder.pending());
}

TEST(InputDecoder, CtrlCIsCtrlBreak) {
    // Byte 3 sets the flag at once, without timeOut, and adds no code; an Esc held before it
    // vanishes too, so both strings leave just 'a'.
    for (const std::string bytes : {"a\x03", "a\x1B\x03"}) {
        host::InputDecoder decoder;
        for (unsigned char c : bytes) decoder.feed(c);
        EXPECT_TRUE(decoder.breakRequested) << (bytes.size() == 2 ? "Ctrl-C" : "Alt+Ctrl-C");
        EXPECT_EQ(decoder.codes, Codes{'a'});
    }
}

}  // namespace
