// The VGA adapter as the program sees it in text mode: four 64 KB planes behind the A000h
// and B800h windows, steered by the sequencer and graphics controller registers, the DAC
// palette, the attribute palette and the cursor.
#pragma once

#include <cstdint>

#include "platform/host/machine/zeroed_memory.h"

namespace host {

class Vga {
public:
    Vga();
    // On planeMemorySize bytes of zeros that outlive it.
    explicit Vga(uint8_t* zeroedPlanes);
    static constexpr unsigned planeMemorySize = 0x40000;  // the four 64 KB planes

    // Mode 03h: standard registers, font, palette and cursor, every cell a grey blank.
    void setTextMode();

    void writePort(uint16_t port, uint8_t value);
    // An OUT of a word: the low byte to the port, the high byte to the next one. The font's
    // upload sets ten registers so around each of its 256 glyphs.
    void writePortWord(uint16_t port, uint16_t value);
    // Accesses to A0000h-BFFFFh, by offset from A0000h. Inline for the standard text
    // configuration, which every screen byte meets: there, with no registers to decode, an
    // even byte lands in plane 0 and an odd one in plane 1, at the even offset. Likewise for
    // one plane written alone at sequential addresses, as every byte of the font is.
    void writeWindow(uint32_t address, uint8_t value) {
        if (standardTextWrites_ && address >= textWindowStart && address < textWindowEnd) {
            const unsigned offset = address - textWindowStart;
            at(offset & 1, offset & ~1u) = value;
        } else if (singlePlaneWrites_ && address - windowStart_ < windowSize_) {
            at(singlePlane_, (address - windowStart_) & 0xFFFF) = value;
        } else {
            writeWindowThroughRegisters(address, value);
        }
    }
    // count bytes to address on, as that many writeWindow calls would make them.
    void writeWindowRun(uint32_t address, const uint8_t* bytes, uint32_t count);
    uint8_t readWindow(uint32_t address) const;

    void setCursorShape(uint16_t shape) { cursorShape_ = shape; }
    bool cursorVisible() const { return (cursorShape_ & 0x2000) == 0; }
    void setCursorCell(unsigned cell) { cursorCell_ = cell; }
    unsigned cursorCell() const { return cursorCell_; }

    // The text screen as the adapter shows it: page 0, 2000 cells of character and attribute.
    uint8_t character(unsigned cell) const { return at(0, cell * 2); }
    uint8_t attribute(unsigned cell) const { return at(1, cell * 2); }
    // Row y of glyph g in the font plane.
    uint8_t glyphRow(unsigned glyph, unsigned row) const { return at(2, glyph * 32 + row); }
    // The BIOS's own text output, past the registers.
    void setCell(unsigned cell, uint8_t character, uint8_t attribute) {
        at(0, cell * 2) = character;
        at(1, cell * 2) = attribute;
    }
    uint8_t plane(unsigned index, unsigned offset) const { return at(index, offset); }
    // 6-bit red, green and blue of the DAC entry that shows a text colour (0-15).
    const uint8_t* colourOf(unsigned textColour) const { return dac_[attributePalette_[textColour & 0x0F]]; }
    // Bumped whenever a colour may have changed.
    uint32_t appearanceVersion() const { return appearanceVersion_; }

private:
    static constexpr unsigned planeSize = 0x10000;
    static constexpr uint32_t textWindowStart = 0x18000;  // B8000h
    static constexpr uint32_t textWindowEnd = 0x20000;    // C0000h
    ZeroedMemory planes_{planeMemorySize};
    uint8_t sequencerIndex_ = 0;
    uint8_t sequencer_[8] = {};
    uint8_t graphicsIndex_ = 0;
    uint8_t graphics_[9] = {};
    uint8_t dac_[256][3] = {};
    uint8_t dacWriteIndex_ = 0;
    uint8_t dacComponent_ = 0;
    uint8_t attributePalette_[16] = {};
    uint16_t cursorShape_ = 0x0607;
    unsigned cursorCell_ = 0;
    uint32_t appearanceVersion_ = 0;
    // The part of A0000h-BFFFFh that the Miscellaneous register maps in, by offset from A0000h.
    uint32_t windowStart_ = 0;
    uint32_t windowSize_ = 0;
    // Whether the registers stand as mode 03h leaves them for writes: B8000h window,
    // odd/even to planes 0 and 1, write mode 0, no set/reset. Every screen byte meets this.
    bool standardTextWrites_ = false;
    // Whether writes go to singlePlane_ alone, sequentially addressed, in write mode 0 and
    // without set/reset on it. Every byte of the font meets this.
    bool singlePlaneWrites_ = false;
    unsigned singlePlane_ = 0;
    bool writeConfigurationKnown_ = false;

    // Where a plane's byte is kept. What text mode reaches, planes 0 and 1 at even offsets,
    // lies first and in the text window's own order (each cell's character, then its
    // attribute), so that a mode set clears the 32 KB window as one run of its pages; their
    // odd offsets lie behind. Planes 2 and 3 follow, each in its own order, as the font is
    // written.
    static unsigned indexOf(unsigned plane, unsigned offset) {
        return plane < 2 ? (offset & 1) << 16 | (offset & 0xFFFE) | plane : plane * planeSize + offset;
    }
    // The text window's 32 KB, in pages of 4 KB, as indexOf lays it out. A mode set blanks them
    // in name only: each page is filled with grey blanks when it is first reached, so that a
    // run that shows one screen writes out one page, not eight.
    static constexpr unsigned windowPageSize = 0x1000;
    static constexpr unsigned windowPages = 8;
    mutable uint8_t blankPages_ = 0;  // bit p: page p is to be blanked before it is reached
    void blankPage(unsigned page) const;
    // Blanks the pages still to be blanked among indices from up to to.
    void blankPagesBetween(unsigned from, unsigned to) const;
    uint8_t& at(unsigned plane, unsigned offset) const {
        const unsigned index = indexOf(plane, offset);
        if (index < windowPages * windowPageSize && (blankPages_ >> (index / windowPageSize) & 1))
            blankPage(index / windowPageSize);
        return planes_[index];
    }
    void windowBounds(uint32_t& start, uint32_t& size) const;
    bool windowOffset(uint32_t address, uint16_t& offset) const;
    void writeWindowThroughRegisters(uint32_t address, uint8_t value);
    // The font's upload sets ten registers around every 16 bytes it writes: a register
    // write only marks the configuration for writes unknown, and the first write to the
    // window after it works the configuration out.
    void forgetWriteConfiguration() {
        standardTextWrites_ = singlePlaneWrites_ = false;
        writeConfigurationKnown_ = false;
    }
    void noteWriteConfiguration();
    void writeSequencer(uint8_t value) {
        sequencer_[sequencerIndex_] = value;
        forgetWriteConfiguration();
    }
    void writeGraphics(uint8_t value) {
        if (graphicsIndex_ < sizeof graphics_) graphics_[graphicsIndex_] = value;
        forgetWriteConfiguration();
    }
};

}  // namespace host
