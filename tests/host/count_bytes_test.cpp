#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/platform.h"

namespace {

// The host counts in blocks; lengths around a block's end and the largest count must come
// out as a byte-by-byte count does, with the value at the first, last and every place.
TEST(CountBytes, EqualsAByteByByteCount) {
    const struct {
        unsigned length;
        unsigned every;  // the value stands at every place that is a multiple of this
    } cases[] = {{0, 1},   {1, 1},   {239, 1},   {240, 1},   {241, 1},     {255, 1},      {256, 1},
                 {480, 3}, {481, 7}, {4096, 53}, {65535, 1}, {65535, 256}, {65535, 65534}};
    for (const auto& c : cases) {
        std::vector<uint8_t> bytes(c.length, '\n');
        unsigned expected = 0;
        for (unsigned i = 0; i < c.length; ++i) {
            if (i % c.every == 0) {
                bytes[i] = '\r';
                ++expected;
            }
        }
        if (c.length > 0 && bytes.back() != '\r') {
            bytes.back() = '\r';
            ++expected;
        }
        EXPECT_EQ(platform::countBytes(bytes.data(), static_cast<uint16_t>(c.length), '\r'), expected)
            << c.length << " bytes, every " << c.every;
    }
}

// A count stops at its length: a value just behind it is not counted.
TEST(CountBytes, StopsAtTheCount) {
    const std::vector<uint8_t> bytes(300, '\r');
    EXPECT_EQ(platform::countBytes(bytes.data(), 241, '\r'), 241);
    EXPECT_EQ(platform::countBytes(bytes.data() + 1, 0, '\r'), 0);
}

// The pair search against a place-by-place one: letters in either case through the fold,
// other bytes only as themselves, the second byte before or behind the first, the place
// found in every position of a vector and at the end.
TEST(FindBytePair, EqualsAPlaceByPlaceSearch) {
    std::mt19937 random(28);
    const uint8_t alphabet[] = {'q', 'Q', 'z', 'Z', ' ', 'e', 'E', 0x82, 0x90, '\r', 0x11, '1'};
    const struct {
        uint8_t first, firstFold, second, secondFold;
        int16_t distance;
    } pairs[] = {{'q', 0x20, 'z', 0x20, 1}, {'z', 0x20, 'q', 0x20, -2}, {' ', 0, ' ', 0, 1},
                 {0x82, 0, 'e', 0x20, 7},   {'q', 0x20, 'q', 0x20, 0},  {'1', 0, 0x90, 0, -1}};
    for (int round = 0; round < 400; ++round) {
        const unsigned length = std::uniform_int_distribution<unsigned>(0, 200)(random);
        std::vector<uint8_t> bytes(length + 16);
        for (uint8_t& byte : bytes) byte = alphabet[random() % sizeof alphabet];
        for (const auto& pair : pairs) {
            // Places from 7 on, so that a second byte up to 7 before is there to be read.
            const uint8_t* start = bytes.data() + 7;
            const uint16_t count = length > 14 ? static_cast<uint16_t>(length - 14) : 0;
            uint16_t expected = count;
            for (uint16_t at = 0; at < count && expected == count; ++at)
                if ((start[at] | pair.firstFold) == pair.first &&
                    (start[at + pair.distance] | pair.secondFold) == pair.second)
                    expected = at;
            EXPECT_EQ(platform::findBytePair(start, count, pair.first, pair.firstFold, pair.second, pair.secondFold,
                                             pair.distance),
                      expected)
                << "round " << round << ", first " << int(pair.first) << ", distance " << pair.distance;
        }
    }
}

}  // namespace
