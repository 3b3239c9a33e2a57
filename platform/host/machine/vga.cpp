/*
 * Turns port writes into register state, and window accesses into reads and writes of four memory
 * planes. A write to a sequencer or graphics data port leaves the write configuration unknown; the
 * next window write works out which shortcut fits, or else goes through the registers plane by
 * plane. Reads decode the registers each time. A mode set only marks the text pages as blank and
 * at() fills a page when it is first reached, so code that goes to planes_ directly must blank the
 * pages it touches first.
 */
#include "platform/host/machine/vga.h"

#include <bit>
#include <cstring>

#include "platform/host/machine/standard_font.h"

namespace host {

namespace {

// The first two index sequencer_, the rest graphics_, so equal values such as mapMask and
// colorCompare do not clash.
constexpr uint8_t mapMask = 0x02;
constexpr uint8_t memoryMode = 0x04;
constexpr uint8_t setReset = 0x00;
constexpr uint8_t enableSetReset = 0x01;
constexpr uint8_t colorCompare = 0x02;
constexpr uint8_t readMapSelect = 0x04;
constexpr uint8_t graphicsMode = 0x05;
constexpr uint8_t miscellaneous = 0x06;
constexpr uint8_t colorDontCare = 0x07;
constexpr uint8_t bitMask = 0x08;

// Text colour to DAC entry: colour 6 goes to entry 14h, which setTextMode fills with 42, 21, 0
// (brown); colours 8-15 go to 38h-3Fh, whose upper three bits add 21 to each component.
constexpr uint8_t standardAttributePalette[16] = {0x00, 0x01, 0x02, 0x03, 0x04, 0x05, 0x14, 0x07,
                                                  0x38, 0x39, 0x3A, 0x3B, 0x3C, 0x3D, 0x3E, 0x3F};

}  // namespace

Vga::Vga() { setTextMode(); }

Vga::Vga(uint8_t* zeroedPlanes) : planes_(zeroedPlanes) { setTextMode(); }

void Vga::setTextMode() {
    sequencer_[mapMask] = 0x03;
    sequencer_[memoryMode] = 0x02;
    std::memset(graphics_, 0, sizeof graphics_);
    graphics_[graphicsMode] = 0x10;
    graphics_[miscellaneous] = 0x0E;
    graphics_[colorDontCare] = 0x00;
    graphics_[bitMask] = 0xFF;

    blankPages_ = (1u << windowPages) - 1;
    // A glyph has 32 bytes in the plane but 16 in the font, so glyph 41h goes from
    // standardFont[410h] to plane offset 820h and the 16 bytes after its rows are left alone.
    for (unsigned glyph = 0; glyph < 256; ++glyph) std::memcpy(&at(2, glyph * 32), &standardFont[glyph * 16], 16);

    // The first 64 DAC entries hold the EGA colours (rgbRGB bits); text mode shows no others.
    std::memset(dac_, 0, sizeof dac_);
    for (unsigned i = 0; i < 64; ++i) {
        dac_[i][0] = static_cast<uint8_t>(((i >> 2) & 1) * 42 + ((i >> 5) & 1) * 21);
        dac_[i][1] = static_cast<uint8_t>(((i >> 1) & 1) * 42 + ((i >> 4) & 1) * 21);
        dac_[i][2] = static_cast<uint8_t>((i & 1) * 42 + ((i >> 3) & 1) * 21);
    }
    std::memcpy(attributePalette_, standardAttributePalette, sizeof attributePalette_);
    cursorShape_ = 0x0607;
    cursorCell_ = 0;
    dacWriteIndex_ = 0;
    dacComponent_ = 0;
    ++appearanceVersion_;
    // Must follow the register settings above, which it reads; they turn the standard text
    // shortcut on.
    noteWriteConfiguration();
}

// Const, with blankPages_ mutable, because a read can be what first reaches a page.
void Vga::blankPage(unsigned page) const {
    blankPages_ = static_cast<uint8_t>(blankPages_ & ~(1u << page));
    // Through a pointer of its own, as a byte written through planes_ may alias the planes'
    // pointer, which the loop would then read again at every byte.
    uint8_t* const cells = &planes_[page * windowPageSize];
    for (unsigned i = 0; i < windowPageSize; i += 2) {
        cells[i] = ' ';
        cells[i + 1] = 0x07;
    }
}

// The end is exclusive: indices 0FF0h to 1010h touch pages 0 and 1, while a run ending at 1000h
// leaves page 1 marked.
void Vga::blankPagesBetween(unsigned from, unsigned to) const {
    for (unsigned page = from / windowPageSize; page < windowPages && page * windowPageSize < to; ++page)
        if (blankPages_ >> page & 1) blankPage(page);
}

void Vga::noteWriteConfiguration() {
    windowBounds(windowStart_, windowSize_);
    const unsigned planes = sequencer_[mapMask] & 0x0Fu;
    const bool oddEven = (sequencer_[memoryMode] & 0x04) == 0;
    const bool writeModeZero = (graphics_[graphicsMode] & 0x03) == 0;
    standardTextWrites_ = planes == 0x03 && oddEven && writeModeZero && (graphics_[enableSetReset] & 0x03) == 0 &&
                          windowStart_ == textWindowStart;
    singlePlaneWrites_ =
        std::has_single_bit(planes) && !oddEven && writeModeZero && (graphics_[enableSetReset] & planes) == 0;
    // Means something only while singlePlaneWrites_ is true, which an empty map mask never makes
    // it; a mask of 4 gives plane 2, the font's.
    singlePlane_ = static_cast<unsigned>(std::countr_zero(planes));
    writeConfigurationKnown_ = true;
}

void Vga::writePort(uint16_t port, uint8_t value) {
    switch (port) {
        case 0x3C4: sequencerIndex_ = value & 0x07; break;
        case 0x3C5: writeSequencer(value); break;
        case 0x3CE: graphicsIndex_ = value & 0x0F; break;
        case 0x3CF: writeGraphics(value); break;
        case 0x3C8:
            dacWriteIndex_ = value;
            dacComponent_ = 0;
            break;
        case 0x3C9:
            dac_[dacWriteIndex_][dacComponent_] = value & 0x3F;
            // Red, green and blue arrive in turn, then the next entry follows by itself. The index
            // is 8 bits wide, so entry 255 is followed by entry 0 and stays inside dac_.
            if (++dacComponent_ == 3) {
                dacComponent_ = 0;
                ++dacWriteIndex_;
            }
            ++appearanceVersion_;
            break;
        default: break;
    }
}

// For the two indexed pairs the low byte selects a register and the high byte is its value: 0402h
// to 3C4h puts 4 in the map mask. The selection stays for later writes to the data port.
void Vga::writePortWord(uint16_t port, uint16_t value) {
    const uint8_t low = static_cast<uint8_t>(value & 0xFF);
    const uint8_t high = static_cast<uint8_t>(value >> 8);
    if (port == 0x3C4) {
        sequencerIndex_ = low & 0x07;
        writeSequencer(high);
    } else if (port == 0x3CE) {
        graphicsIndex_ = low & 0x0F;
        writeGraphics(high);
    } else {
        writePort(port, low);
        writePort(static_cast<uint16_t>(port + 1), high);
    }
}

// Which part of A0000h-BFFFFh the graphics controller maps in, by offset from A0000h.
void Vga::windowBounds(uint32_t& start, uint32_t& size) const {
    // clang-format off
    switch ((graphics_[miscellaneous] >> 2) & 0x03) {
        case 0: start = 0x00000; size = 0x20000; break;  // A0000h-BFFFFh
        case 1: start = 0x00000; size = 0x10000; break;  // A0000h-AFFFFh
        case 2: start = 0x10000; size = 0x08000; break;  // B0000h-B7FFFh
        default: start = 0x18000; size = 0x08000; break; // B8000h-BFFFFh
    }
    // clang-format on
}

// Where in the window the address falls.
bool Vga::windowOffset(uint32_t address, uint16_t& offset) const {
    uint32_t start = 0;
    uint32_t size = 0;
    windowBounds(start, size);
    if (address < start || address >= start + size) return false;
    // In the 128 KB window both halves reach the same plane bytes: 00010h and 10010h both give
    // 0010h.
    offset = static_cast<uint16_t>((address - start) & 0xFFFF);
    return true;
}

void Vga::writeWindowRun(uint32_t address, const uint8_t* bytes, uint32_t count) {
    if (!writeConfigurationKnown_) noteWriteConfiguration();
    if (standardTextWrites_ && address >= textWindowStart && address + count <= textWindowEnd) {
        // The text window's bytes lie side by side in its order.
        const unsigned first = address - textWindowStart;
        // The copy goes past at(), so pages still marked must be blanked now; otherwise the next
        // access through at() would blank them over the copied bytes.
        blankPagesBetween(first, first + count);
        std::memcpy(&planes_[first], bytes, count);
    } else if (singlePlaneWrites_ && singlePlane_ >= 2 && address >= windowStart_ &&
               address + count <= windowStart_ + windowSize_ &&
               ((address - windowStart_) & 0xFFFF) + count <= planeSize) {
        // Planes 2 and 3 are kept in their own order: the font's glyphs go as they are.
        std::memcpy(&at(singlePlane_, (address - windowStart_) & 0xFFFF), bytes, count);
    } else {
        for (uint32_t i = 0; i < count; ++i) writeWindow(address + i, bytes[i]);
    }
}

void Vga::writeWindowThroughRegisters(uint32_t address, uint8_t value) {
    if (!writeConfigurationKnown_) {
        noteWriteConfiguration();
        // Register writes switch both shortcuts off, which brings the next window write here. The
        // retry cannot loop, since the configuration is known by the time it could come back.
        if (standardTextWrites_ || singlePlaneWrites_) {
            writeWindow(address, value);
            return;
        }
    }
    uint16_t offset = 0;
    if (!windowOffset(address, offset)) return;
    uint8_t planeSet = sequencer_[mapMask] & 0x0F;
    uint16_t planeOffset = offset;
    if ((sequencer_[memoryMode] & 0x04) == 0) {
        // Odd/even: even addresses reach planes 0 and 2, odd ones planes 1 and 3.
        planeSet &= (offset & 1) ? 0x0A : 0x05;
        // With map mask 3, offset 5 lands in plane 1 at offset 4, beside the character that offset
        // 4 puts in plane 0.
        planeOffset = static_cast<uint16_t>(offset & ~1u);
    }
    // Write mode 0 is the only one text mode uses; the others are not modelled.
    if ((graphics_[graphicsMode] & 0x03) != 0) return;
    for (unsigned p = 0; p < 4; ++p) {
        if (!(planeSet & (1u << p))) continue;
        uint8_t data = value;
        // Set/reset replaces the program's byte in this plane with eight copies of the plane's
        // set/reset bit.
        if (graphics_[enableSetReset] & (1u << p)) data = (graphics_[setReset] & (1u << p)) ? 0xFF : 0x00;
        at(p, planeOffset) = data;
    }
}

uint8_t Vga::readWindow(uint32_t address) const {
    uint16_t offset = 0;
    if (!windowOffset(address, offset)) return 0xFF;
    if (graphics_[graphicsMode] & 0x08) {
        // Read mode 1: a bit is set where every plane that counts matches Color Compare.
        uint8_t result = 0xFF;
        for (unsigned p = 0; p < 4; ++p) {
            if (!(graphics_[colorDontCare] & (1u << p))) continue;
            const uint8_t wanted = (graphics_[colorCompare] & (1u << p)) ? 0xFF : 0x00;
            // A plane byte of F0h compared with 0 leaves 0Fh; when no plane counts, the result
            // stays FFh.
            result &= static_cast<uint8_t>(~(at(p, offset) ^ wanted));
        }
        return result;
    }
    // Odd/even reads: address bit 0 picks the plane within a pair and Read Map Select the pair.
    // After a mode set, B8001h reads plane 1 at offset 0, the first cell's attribute.
    if (graphics_[graphicsMode] & 0x10) return at((offset & 1) | (graphics_[readMapSelect] & 0x02), offset & ~1u);
    return at(graphics_[readMapSelect] & 0x03, offset);
}

}  // namespace host
