#include "platform/host/machine/address_space.h"

#include <gtest/gtest.h>

#include <memory>
#include <tuple>
#include <vector>

#include "platform/host/machine/vga.h"

namespace {

struct Machine {
    std::unique_ptr<host::Vga> vga = std::make_unique<host::Vga>();
    host::AddressSpace memory{*vga};
};

// What peeking every byte of the text window, the font plane's window and low memory shows.
std::vector<uint8_t> everything(host::AddressSpace& memory, uint16_t segment) {
    std::vector<uint8_t> bytes(0x10000);
    for (uint32_t offset = 0; offset < 0x10000; ++offset)
        bytes[offset] = memory.peek(segment, static_cast<uint16_t>(offset));
    return bytes;
}

// Bytes put at once must land as the same bytes poked one by one, the offset wrapping within
// the segment as each poke's does, in the adapter's windows and below them.
TEST(AddressSpace, BytesPokedAtOnceLandAsPokedOneByOne) {
    const struct {
        uint16_t segment, offset, count;
    } cases[] = {
        {0xB800, 0, 160}, {0xB800, 0x0F9F, 3},  {0xB800, 0x7FF0, 32}, {0xB800, 0xFFF0, 0x20},
        {0xA000, 0, 16},  {0xBFFF, 0x0008, 16}, {0x9FFF, 0x0008, 16}, {0x1000, 0xFFFC, 8},
    };
    std::vector<uint8_t> bytes(0x100);
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(0xC3 ^ i);
    for (const auto& c : cases) {
        Machine one;
        Machine all;
        for (uint16_t i = 0; i < c.count; ++i)
            one.memory.poke(c.segment, static_cast<uint16_t>(c.offset + i), bytes[i]);
        all.memory.pokeBytes(c.segment, c.offset, bytes.data(), c.count);
        for (uint16_t segment : {c.segment, uint16_t{0xB800}, uint16_t{0x1000}})
            EXPECT_EQ(everything(one.memory, segment), everything(all.memory, segment))
                << c.count << " bytes at " << std::hex << c.segment << ":" << c.offset << ", seen from " << segment;
        for (unsigned p = 0; p < 4; ++p)
            for (unsigned offset = 0; offset < 0x10000; offset += 0x101)
                EXPECT_EQ(one.vga->plane(p, offset), all.vga->plane(p, offset));
    }
}

// A test that watches the drawing is told of each byte, in its order.
TEST(AddressSpace, AWatcherIsToldOfEveryBytePokedAtOnce) {
    Machine machine;
    std::vector<std::tuple<uint16_t, uint16_t, uint8_t>> told;
    machine.memory.onPoke = [&told](uint16_t segment, uint16_t offset, uint8_t value) {
        told.emplace_back(segment, offset, value);
    };
    const uint8_t bytes[] = {'A', 0x1E, 'B', 0x1E};
    machine.memory.pokeBytes(0xB800, 0xFFFE, bytes, sizeof bytes);
    const std::vector<std::tuple<uint16_t, uint16_t, uint8_t>> expected = {
        {0xB800, 0xFFFE, 'A'}, {0xB800, 0xFFFF, 0x1E}, {0xB800, 0x0000, 'B'}, {0xB800, 0x0001, 0x1E}};
    EXPECT_EQ(told, expected);
    EXPECT_EQ(machine.memory.peek(0xB800, 0), 'B');
    EXPECT_EQ(machine.memory.peek(0xB800, 1), 0x1E);
}

// From one of the program's buffers as from anywhere: past its size, as a peek there, FFh.
TEST(AddressSpace, BytesPeekedAtOnceAreThoseOfPeeksOneByOne) {
    Machine machine;
    uint8_t table[40];
    for (unsigned i = 0; i < sizeof table; ++i) table[i] = static_cast<uint8_t>(i + 1);
    const platform::FarAddress at = machine.memory.addressOf(table, sizeof table);
    const uint8_t screen[] = {'Q', 0x07, 'V', 0x07};
    machine.memory.pokeBytes(0xB800, 0, screen, sizeof screen);
    const struct {
        uint16_t segment, offset, count;
    } cases[] = {{at.segment, 0, 40}, {at.segment, 24, 16}, {at.segment, 30, 16}, {at.segment, 0xFFFC, 8},
                 {0xB800, 0, 4},      {0xB800, 0xFFFE, 4},  {0x0040, 0, 16}};
    for (const auto& c : cases) {
        std::vector<uint8_t> oneByOne(c.count);
        for (uint16_t i = 0; i < c.count; ++i)
            oneByOne[i] = machine.memory.peek(c.segment, static_cast<uint16_t>(c.offset + i));
        std::vector<uint8_t> atOnce(c.count, 0x55);
        machine.memory.peekBytes(c.segment, c.offset, atOnce.data(), c.count);
        EXPECT_EQ(atOnce, oneByOne) << c.count << " bytes at " << std::hex << c.segment << ":" << c.offset;
    }
    uint8_t tail[16];
    machine.memory.peekBytes(at.segment, 30, tail, sizeof tail);
    EXPECT_EQ(tail[9], 40);
    EXPECT_EQ(tail[10], 0xFF);
}

}  // namespace
