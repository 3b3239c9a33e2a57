#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "common/text_file.h"
#include "platform/platform.h"

namespace {

// What a look through the bytes must give on the host, found one byte at a time: the pair's
// first byte is the one it stops at.
platform::BufferLook lookedAtOneByOne(const uint8_t* buffer, uint16_t from, uint16_t to, uint16_t markFrom,
                                      const platform::PlaceBytes& bytes, uint16_t placeFrom, uint16_t placeTo) {
    const platform::BytePair& pair = bytes.pair;
    platform::BufferLook look{to, false, 0, 0, 0, to};
    for (uint16_t at = from; at < to; ++at) {
        if (at >= markFrom && buffer[at] == 0x1A) {
            look = {at, true, 0, look.lineEnds, look.lastLineEnd, at};
            break;
        }
        const int place = at - bytes.pairOffset;
        bool holdsText = true;
        for (uint16_t i = 0; i < bytes.length; ++i)
            holdsText = holdsText && (buffer[place + i] | bytes.textFolds[i]) == bytes.text[i];
        if (place >= placeFrom && place < placeTo && (buffer[at] | pair.firstFold) == pair.first &&
            (buffer[at + pair.distance] | pair.secondFold) == pair.second && holdsText) {
            look.stop = at;
            look.place = static_cast<uint16_t>(place);
            break;
        }
        if (buffer[at] == '\r') {
            ++look.lineEnds;
            look.lastLineEnd = at;
        }
    }
    return look;
}

// Random buffers of the bytes that matter (CR, LF, Ctrl-Z, letters in both cases, a blank,
// CP437 letters), every kind of pair with a text around it, looks and ranges of places that start late and end
// early, and lengths around the host's vector widths: the stop, the place, the mark, the line
// ends and the last of them as one byte at a time finds them. How far no mark stands may go
// further than the stop, never short of it nor past a mark.
TEST(LookThrough, EqualsALookAtOneByteAtATime) {
    std::mt19937 random(28);
    const uint8_t alphabet[] = {'q', 'Q', 'z', 'Z', ' ', 'e', 'E', 0x82, 0x90, '\r', '\n', 0x11, '1'};
    // Each pair with a text that holds it at its offset (letters as small letters).
    const struct {
        platform::BytePair pair;
        uint16_t offset;
        const char* text;
    } pairs[] = {{{'q', 0x20, 'z', 0x20, 1}, 0, "qz"},
                 {{'z', 0x20, 'q', 0x20, -2}, 2, "qez"},
                 {{' ', 0, ' ', 0, 1}, 1, "e  "},
                 {{0x82, 0, 'e', 0x20, 7}, 0, "\x82zqzqzqe"},
                 {{'q', 0x20, 'q', 0x20, 0}, 3, "zzeq"},
                 {{'1', 0, 0x90, 0, -1},
                  5,
                  "eeee\x90"
                  "1"}};
    for (int round = 0; round < 3000; ++round) {
        const unsigned length = std::uniform_int_distribution<unsigned>(0, round < 2500 ? 200 : 5000)(random);
        // Fewer marks in most rounds, so that the pairs and line ends further on are reached.
        const unsigned markEvery = round % 3 == 0 ? 14 : 400;
        // Room before and behind for the pair's second bytes.
        std::vector<uint8_t> buffer(length + 16);
        for (uint8_t& byte : buffer) {
            byte = alphabet[random() % sizeof alphabet];
            if (random() % markEvery == 0) byte = 0x1A;
        }
        for (const auto& pair : pairs) {
            platform::PlaceBytes bytes = {};
            bytes.pair = pair.pair;
            bytes.pairOffset = pair.offset;
            for (const char* c = pair.text; *c != 0; ++c, ++bytes.length) {
                bytes.text[bytes.length] = static_cast<uint8_t>(*c);
                bytes.textFolds[bytes.length] = *c >= 'a' && *c <= 'z' ? 0x20 : 0;
            }
            const uint16_t to = static_cast<uint16_t>(length + 8);
            const uint16_t from = static_cast<uint16_t>(8 + random() % (length / 4 + 1));
            const uint16_t markFrom = static_cast<uint16_t>(from + random() % (length / 4 + 1));
            const uint16_t placeFrom = static_cast<uint16_t>(from - 8 + random() % (length / 4 + 8));
            const uint16_t placeTo = static_cast<uint16_t>(to - 8 - random() % (length / 4 + 1));
            const platform::BufferLook expected =
                lookedAtOneByOne(buffer.data(), from, to, markFrom, bytes, placeFrom, placeTo);
            const platform::BufferLook look =
                platform::lookThrough(buffer.data(), from, to, markFrom, bytes, placeFrom, placeTo);
            const std::string what = "round " + std::to_string(round) + ", first " + std::to_string(pair.pair.first) +
                                     ", distance " + std::to_string(pair.pair.distance);
            EXPECT_EQ(look.stop, expected.stop) << what;
            EXPECT_EQ(look.endMark, expected.endMark) << what;
            if (!expected.endMark && expected.stop < to) {
                EXPECT_EQ(look.place, expected.place) << what;
            }
            EXPECT_EQ(look.lineEnds, expected.lineEnds) << what;
            if (expected.lineEnds > 0) {
                EXPECT_EQ(look.lastLineEnd, expected.lastLineEnd) << what;
            }
            EXPECT_GE(look.markFreeTo, look.stop) << what;
            EXPECT_LE(look.markFreeTo, to) << what;
            for (uint16_t at = markFrom; at < look.markFreeTo; ++at)
                ASSERT_NE(buffer[at], 0x1A) << what << ": a mark at " << at << " before " << look.markFreeTo;
        }
    }
}

// The line ends of a whole buffer of a text file, every one a CR: the count overflows neither
// a vector lane's sum nor 16 bits.
TEST(LookThrough, CountsEveryByteOfTheLargestBuffer) {
    const std::vector<uint8_t> bytes(textFileBufferSize, '\r');
    const platform::PlaceBytes none = {};
    const platform::BufferLook look = platform::lookThrough(bytes.data(), 0, textFileBufferSize, 0, none, 0, 0);
    EXPECT_EQ(look.stop, textFileBufferSize);
    EXPECT_EQ(look.lineEnds, textFileBufferSize);
    EXPECT_EQ(look.lastLineEnd, textFileBufferSize - 1);
}

}  // namespace
