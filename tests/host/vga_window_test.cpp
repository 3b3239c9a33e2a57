#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <tuple>
#include <vector>

#include "platform/host/machine/vga.h"

namespace {

// Two writes into the B8000h window, at an even and an odd address, under registers set
// one way or another from mode 03h: the planes must show what the adapter does with them.
TEST(VgaWindow, WritesLandWhereTheRegistersSendThem) {
    constexpr uint32_t even = 0x18100;  // B8100h, by offset from A0000h
    constexpr uint32_t odd = 0x18101;
    constexpr uint8_t evenValue = 0x5A;
    constexpr uint8_t oddValue = 0xA5;
    struct Landing {
        unsigned plane;
        unsigned offset;
        uint8_t value;
    };
    const struct {
        const char* what;
        std::vector<std::tuple<uint16_t, uint8_t, uint8_t>> registers;  // port, index, value
        std::vector<Landing> landings;
    } cases[] = {
        {"mode 03h", {}, {{0, 0x100, evenValue}, {1, 0x100, oddValue}}},
        {"set/reset on plane 0", {{0x3CE, 0, 0x01}, {0x3CE, 1, 0x01}}, {{0, 0x100, 0xFF}, {1, 0x100, oddValue}}},
        {"set/reset clearing plane 1", {{0x3CE, 0, 0x00}, {0x3CE, 1, 0x02}}, {{0, 0x100, evenValue}, {1, 0x100, 0x00}}},
        {"plane 0 alone", {{0x3C4, 2, 0x01}}, {{0, 0x100, evenValue}}},
        {"planes 0 to 2", {{0x3C4, 2, 0x07}}, {{0, 0x100, evenValue}, {2, 0x100, evenValue}, {1, 0x100, oddValue}}},
        {"sequential addressing",
         {{0x3C4, 4, 0x06}},
         {{0, 0x100, evenValue}, {1, 0x100, evenValue}, {0, 0x101, oddValue}, {1, 0x101, oddValue}}},
        {"write mode 1", {{0x3CE, 5, 0x11}}, {}},
        {"the A0000h window alone", {{0x3CE, 6, 0x06}}, {}},
        {"back to mode 03h's values",
         {{0x3C4, 2, 0x0F}, {0x3C4, 2, 0x03}},
         {{0, 0x100, evenValue}, {1, 0x100, oddValue}}},
    };
    auto untouched = std::make_unique<host::Vga>();
    for (const auto& c : cases) {
        std::array<std::array<uint8_t, 2>, 4> expected{};
        for (unsigned p = 0; p < 4; ++p)
            for (unsigned i = 0; i < 2; ++i) expected[p][i] = untouched->plane(p, 0x100 + i);
        for (const Landing& landing : c.landings) expected[landing.plane][landing.offset - 0x100] = landing.value;

        auto vga = std::make_unique<host::Vga>();
        for (const auto& [port, index, value] : c.registers) {
            vga->writePort(port, index);
            vga->writePort(static_cast<uint16_t>(port + 1), value);
        }
        vga->writeWindow(even, evenValue);
        vga->writeWindow(odd, oddValue);
        for (unsigned p = 0; p < 4; ++p)
            for (unsigned i = 0; i < 2; ++i)
                EXPECT_EQ(vga->plane(p, 0x100 + i), expected[p][i]) << c.what << ": plane " << p << " at " << 0x100 + i;
    }
}

}  // namespace
