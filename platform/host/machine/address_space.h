// The PC's address space as the program reaches it with segment:offset addresses: low
// memory (where the CD-ROM drivers' headers live), the VGA windows at A000h-BFFFh, and the
// program's own buffers, which get a segment each when the program asks for their address.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/host/machine/vga.h"
#include "platform/host/machine/zeroed_memory.h"
#include "platform/platform.h"

namespace host {

class AddressSpace {
public:
    explicit AddressSpace(Vga& vga);
    // With low memory on lowMemorySize bytes of zeros that outlive it.
    AddressSpace(Vga& vga, uint8_t* zeroedLowMemory);

    platform::FarAddress addressOf(void* buffer, uint16_t size);
    // Host memory behind count bytes at segment:offset, or null when they are not all there.
    uint8_t* resolve(uint16_t segment, uint16_t offset, uint16_t count);

    // Inline as poke is: the font is read from a buffer byte by byte. The adapter's windows
    // first, as in poke.
    uint8_t peek(uint16_t segment, uint16_t offset) {
        const uint32_t address = linear(segment, offset);
        if (address >= lowMemorySize) return address < windowsEnd ? vga_.readWindow(address - lowMemorySize) : 0xFF;
        if (const Buffer* buffer = bufferAt(segment)) return offset < buffer->size ? buffer->start[offset] : 0xFF;
        return lowMemory_[address];
    }
    // Inline, since every byte the program draws comes this way; a poke that a test watches
    // takes a call of its own, which keeps the plain one free of saving registers around it.
    // The buffers' segments end below 4000h, so no buffer reaches the adapter's windows.
    void poke(uint16_t segment, uint16_t offset, uint8_t value) {
        if (onPoke) [[unlikely]]
            return pokeWatched(segment, offset, value);
        store(segment, offset, value);
    }
    // As count peeks or pokes in turn; a piece that lies whole in one buffer or in the
    // adapter's windows is copied as one.
    void peekBytes(uint16_t segment, uint16_t offset, uint8_t* into, uint16_t count);
    void pokeBytes(uint16_t segment, uint16_t offset, const uint8_t* bytes, uint16_t count);
    // Told of every byte the program writes, before it lands: what a test records of the
    // drawing, in its order.
    std::function<void(uint16_t segment, uint16_t offset, uint8_t value)> onPoke;

    static constexpr uint32_t lowMemorySize = 0xA0000;  // where the VGA windows begin
    static constexpr uint32_t windowsEnd = 0xC0000;

private:
    struct Buffer {
        uint8_t* start;
        uint16_t size;
        uint16_t segment;
    };

    Vga& vga_;
    ZeroedMemory lowMemory_;
    std::vector<Buffer> buffers_;
    unsigned nextReuse_ = 0;

    static uint32_t linear(uint16_t segment, uint16_t offset) { return (static_cast<uint32_t>(segment) << 4) + offset; }
    // The program's buffers get segments 2000h, 2100h, ... with their data at offset 0: slot i
    // always has segment firstBufferSegment + i * bufferSegmentStep, so the segment names its
    // slot.
    static constexpr uint16_t firstBufferSegment = 0x2000;
    static constexpr uint16_t bufferSegmentStep = 0x0100;
    const Buffer* bufferAt(uint16_t segment) const {
        if (segment < firstBufferSegment) return nullptr;
        const unsigned distance = segment - firstBufferSegment;
        const unsigned slot = distance / bufferSegmentStep;
        if (distance % bufferSegmentStep != 0 || slot >= buffers_.size()) return nullptr;
        return &buffers_[slot];
    }
    void store(uint16_t segment, uint16_t offset, uint8_t value) {
        const uint32_t address = linear(segment, offset);
        if (address < lowMemorySize)
            pokeLowMemory(segment, offset, value);
        else if (address < windowsEnd)
            vga_.writeWindow(address - lowMemorySize, value);
    }
    [[gnu::noinline]] void pokeWatched(uint16_t segment, uint16_t offset, uint8_t value);
    // Below A0000h: one of the program's buffers, or low memory.
    void pokeLowMemory(uint16_t segment, uint16_t offset, uint8_t value);
};

}  // namespace host
