#include <gtest/gtest.h>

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

}  // namespace
