#include "display/display_setup.h"

#include "display/font_table.h"
#include "platform/platform.h"

namespace {

// Whether the system's display is on the screen, from prepareDisplay on.
bool displayPrepared = false;

constexpr uint16_t sequencerIndex = 0x3C4;
constexpr uint16_t graphicsIndex = 0x3CE;
constexpr uint16_t dacWriteIndex = 0x3C8;
constexpr uint16_t dacData = 0x3C9;
constexpr uint16_t fontSegment = 0xA000;

// Register writes as index in the low byte, value in the high byte.
struct RegisterWrite {
    uint16_t port;
    uint16_t value;
};

// Map plane 2 alone at A000h, sequentially addressed.
constexpr RegisterWrite toFontPlane[] = {
    {sequencerIndex, 0x0402},  // Map Mask: plane 2
    {sequencerIndex, 0x0704},  // Memory Mode: sequential
    {graphicsIndex, 0x0000},   // Set/Reset cleared
    {graphicsIndex, 0x0002},   // Color Compare cleared
    {graphicsIndex, 0x0006},   // Miscellaneous: A0000h window, no chaining
};

// Back to planes 0 and 1 at B800h, odd/even addressed, as text mode wants them.
constexpr RegisterWrite toTextPlanes[] = {
    {sequencerIndex, 0x0302},  // Map Mask: planes 0 and 1
    {sequencerIndex, 0x0304},  // Memory Mode: odd/even
    {graphicsIndex, 0x0004},   // Read Map Select: plane 0
    {graphicsIndex, 0x1005},   // Graphics Mode: odd/even
    {graphicsIndex, 0x0E06},   // Miscellaneous: B8000h window, chained
};

void writeRegisters(const RegisterWrite* writes, uint16_t count) {
    for (uint16_t i = 0; i < count; ++i) platform::outWord(writes[i].port, writes[i].value);
}

void setGreyGreen() { setPaletteEntry(4, 20, 22, 20); }

}  // namespace

void hideCursor() {
    platform::InterruptRegisters registers = {};
    registers.ax = 0x0100;
    registers.cx = 0x2020;  // bit 5 of the start line switches the cursor off
    platform::callInterrupt(0x10, registers);
}

void uploadFont() {
    // The table is read through its far address: on DOS it lies outside the data segment.
    const platform::FarAddress table = platform::farAddressOf(const_cast<uint8_t*>(fontTable), sizeof fontTable);
    for (uint16_t glyph = 0; glyph < 256; ++glyph) {
        uint8_t rows[16];
        platform::peekBytes(table.segment, static_cast<uint16_t>(table.offset + glyph * 16), rows, sizeof rows);
        platform::disableInterrupts();
        writeRegisters(toFontPlane, sizeof toFontPlane / sizeof toFontPlane[0]);
        platform::pokeBytes(fontSegment, static_cast<uint16_t>(glyph * 32), rows, sizeof rows);
        writeRegisters(toTextPlanes, sizeof toTextPlanes / sizeof toTextPlanes[0]);
        platform::enableInterrupts();
    }
}

void setPaletteEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
    platform::outByte(dacWriteIndex, index);
    platform::outByte(dacData, red);
    platform::outByte(dacData, green);
    platform::outByte(dacData, blue);
}

void leaveDisplay() {
    if (displayPrepared) setTextMode();
}

void setTextMode() {
    platform::InterruptRegisters registers = {};
    registers.ax = 0x0003;
    platform::callInterrupt(0x10, registers);
}

void prepareDisplay() {
    displayPrepared = true;
    hideCursor();
    platform::clearConsoleScreen();
    uploadFont();
    setGreyGreen();
}

void restoreDisplay() {
    setTextMode();
    uploadFont();
    hideCursor();
    setGreyGreen();
}
