#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <tuple>
#include <vector>

#include "platform/host/machine/vga.h"

namespace {

// Two writes, at an even and an odd address (B8100h unless a case says otherwise), under
// registers set one way or another from mode 03h: the planes must show what the adapter does
// with them.
TEST(VgaWindow, WritesLandWhereTheRegistersSendThem) {
    constexpr uint32_t b8100 = 0x18100;  // by offset from A0000h
    constexpr uint32_t a0100 = 0x00100;
    constexpr uint32_t b0100 = 0x10100;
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
        uint32_t even = b8100;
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
        // How the font is written: plane 2 alone, sequential, in the A0000h window; and near it.
        {"the font's plane",
         {{0x3C4, 2, 0x04}, {0x3C4, 4, 0x07}, {0x3CE, 6, 0x06}},
         {{2, 0x100, evenValue}, {2, 0x101, oddValue}},
         a0100},
        {"the font's plane, at B8100h", {{0x3C4, 2, 0x04}, {0x3C4, 4, 0x07}, {0x3CE, 6, 0x06}}, {}},
        {"plane 3 alone in the whole window",
         {{0x3C4, 2, 0x08}, {0x3C4, 4, 0x07}, {0x3CE, 6, 0x02}},
         {{3, 0x8100, evenValue}, {3, 0x8101, oddValue}}},
        {"plane 2 alone in the B0000h window",
         {{0x3C4, 2, 0x04}, {0x3C4, 4, 0x07}, {0x3CE, 6, 0x0A}},
         {{2, 0x100, evenValue}, {2, 0x101, oddValue}},
         b0100},
        {"the font's plane with set/reset on it",
         {{0x3C4, 2, 0x04}, {0x3C4, 4, 0x07}, {0x3CE, 6, 0x06}, {0x3CE, 0, 0x00}, {0x3CE, 1, 0x04}},
         {{2, 0x100, 0x00}, {2, 0x101, 0x00}},
         a0100},
        {"the font's plane with set/reset on another",
         {{0x3C4, 2, 0x04}, {0x3C4, 4, 0x07}, {0x3CE, 6, 0x06}, {0x3CE, 1, 0x01}},
         {{2, 0x100, evenValue}, {2, 0x101, oddValue}},
         a0100},
        {"the font's plane in write mode 1",
         {{0x3C4, 2, 0x04}, {0x3C4, 4, 0x07}, {0x3CE, 6, 0x06}, {0x3CE, 5, 0x01}},
         {},
         a0100},
        {"the font's plane, odd/even", {{0x3C4, 2, 0x04}, {0x3CE, 6, 0x06}}, {{2, 0x100, evenValue}}, a0100},
        {"no plane", {{0x3C4, 2, 0x00}, {0x3C4, 4, 0x07}, {0x3CE, 6, 0x06}}, {}, a0100},
    };
    auto untouched = std::make_unique<host::Vga>();
    for (const auto& c : cases) {
        // Offsets 100h-101h and 8100h-8101h of each plane.
        const auto slot = [](unsigned offset) { return (offset & 1) + (offset >= 0x8000 ? 2 : 0); };
        const unsigned offsets[] = {0x100, 0x101, 0x8100, 0x8101};
        std::array<std::array<uint8_t, 4>, 4> expected{};
        for (unsigned p = 0; p < 4; ++p)
            for (unsigned offset : offsets) expected[p][slot(offset)] = untouched->plane(p, offset);
        for (const Landing& landing : c.landings) expected[landing.plane][slot(landing.offset)] = landing.value;

        auto vga = std::make_unique<host::Vga>();
        for (const auto& [port, index, value] : c.registers) {
            vga->writePort(port, index);
            vga->writePort(static_cast<uint16_t>(port + 1), value);
        }
        vga->writeWindow(c.even, evenValue);
        vga->writeWindow(c.even + 1, oddValue);
        for (unsigned p = 0; p < 4; ++p)
            for (unsigned offset : offsets)
                EXPECT_EQ(vga->plane(p, offset), expected[p][slot(offset)])
                    << c.what << ": plane " << p << " at " << std::hex << offset;
    }
}

// A mode set blanks the whole 32 KB text window, however a byte of it is reached afterwards:
// by a read, a byte written alone, or a run over the end of one page into the next; what was
// there before it is gone.
TEST(VgaWindow, AModeSetBlanksTheWholeTextWindow) {
    constexpr uint32_t b8000 = 0x18000;  // by offset from A0000h
    auto vga = std::make_unique<host::Vga>();
    const std::vector<uint8_t> before(0x8000, 0xEE);
    vga->writeWindowRun(b8000, before.data(), static_cast<uint32_t>(before.size()));
    vga->setTextMode();
    vga->writeWindow(b8000 + 0x2345, 'A');
    const uint8_t run[] = {'x', 0x1F, 'y', 0x1F};
    vga->writeWindowRun(b8000 + 0x5FFE, run, sizeof run);
    for (unsigned offset = 0; offset < 0x8000; ++offset) {
        uint8_t expected = offset % 2 == 0 ? ' ' : 0x07;
        if (offset == 0x2345) expected = 'A';
        if (offset >= 0x5FFE && offset < 0x5FFE + sizeof run) expected = run[offset - 0x5FFE];
        ASSERT_EQ(vga->readWindow(b8000 + offset), expected) << "at B800:" << std::hex << offset;
    }
}

// A run written at once must leave the four planes as the same bytes written one by one, in
// every register set-up the program or a test may leave (set by words or by bytes), and for
// runs that start odd, cross the end of the window or wrap within a plane.
TEST(VgaWindow, ARunLandsAsItsBytesOneByOne) {
    const std::vector<std::vector<std::tuple<uint16_t, uint8_t, uint8_t>>> setUps = {
        {},                                                                        // mode 03h
        {{0x3C4, 2, 0x04}, {0x3C4, 4, 0x07}, {0x3CE, 6, 0x06}},                    // the font's plane
        {{0x3C4, 2, 0x08}, {0x3C4, 4, 0x07}, {0x3CE, 6, 0x02}},                    // plane 3 in the whole window
        {{0x3C4, 2, 0x04}, {0x3C4, 4, 0x07}, {0x3CE, 6, 0x0A}},                    // plane 2 at B0000h
        {{0x3C4, 4, 0x06}},                                                        // sequential, planes 0 and 1
        {{0x3CE, 0, 0x01}, {0x3CE, 1, 0x01}},                                      // set/reset on plane 0
        {{0x3C4, 2, 0x04}, {0x3C4, 4, 0x07}, {0x3CE, 6, 0x06}, {0x3CE, 1, 0x04}},  // and on the font's
        {{0x3CE, 5, 0x11}},                                                        // write mode 1
        {{0x3C4, 2, 0x00}, {0x3C4, 4, 0x07}, {0x3CE, 6, 0x06}},                    // no plane
    };
    const struct {
        uint32_t address;  // by offset from A0000h
        uint32_t count;
    } runs[] = {
        {0x18000, 160}, {0x18001, 7},  {0x18F9F, 2},    {0x1FFF0, 32}, {0x17FF8, 16},
        {0x00000, 16},  {0x0FFF8, 16}, {0x10000, 4000}, {0x1FFFF, 1},  {0x18100, 0},
    };
    std::vector<uint8_t> bytes(4000);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
    for (size_t s = 0; s < setUps.size(); ++s) {
        for (const auto& run : runs) {
            auto one = std::make_unique<host::Vga>();
            auto all = std::make_unique<host::Vga>();
            // One set up a byte at a time, the other a word at a time, as the font's upload does.
            for (const auto& [port, index, value] : setUps[s]) {
                one->writePort(port, index);
                one->writePort(static_cast<uint16_t>(port + 1), value);
                all->writePortWord(port, static_cast<uint16_t>(value << 8 | index));
            }
            for (uint32_t i = 0; i < run.count; ++i) one->writeWindow(run.address + i, bytes[i]);
            all->writeWindowRun(run.address, bytes.data(), run.count);
            unsigned differences = 0;
            for (unsigned p = 0; p < 4; ++p)
                for (unsigned offset = 0; offset < 0x10000; ++offset)
                    differences += one->plane(p, offset) != all->plane(p, offset);
            EXPECT_EQ(differences, 0u) << "set-up " << s << ", " << run.count << " bytes at " << std::hex
                                       << run.address;
        }
    }
}

}  // namespace
