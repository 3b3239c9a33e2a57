/*
 * Turns segment:offset addresses into host memory and hands out segments for the program's own
 * buffers. addressOf ties a buffer to a slot, and the other calls find it again by its segment
 * through bufferAt. An address that names no buffer means low memory, or the VGA from A0000h on.
 * The run calls copy in one piece where they can and otherwise go byte by byte through peek and
 * poke.
 */
#include "platform/host/machine/address_space.h"

#include <cstring>

namespace host {

namespace {

// The last slot gets segment 3F00h, which reaches no higher than 4EFFFh, well below the VGA
// windows.
constexpr unsigned bufferSlots = 32;

}  // namespace

AddressSpace::AddressSpace(Vga& vga) : vga_(vga), lowMemory_(lowMemorySize) {}

AddressSpace::AddressSpace(Vga& vga, uint8_t* zeroedLowMemory) : vga_(vga), lowMemory_(zeroedLowMemory) {}

platform::FarAddress AddressSpace::addressOf(void* buffer, uint16_t size) {
    uint8_t* start = static_cast<uint8_t*>(buffer);
    for (Buffer& known : buffers_) {
        if (known.start == start) {
            known.size = size;
            return {0, known.segment};
        }
    }
    if (buffers_.size() < bufferSlots) {
        const uint16_t segment = static_cast<uint16_t>(firstBufferSegment + buffers_.size() * bufferSegmentStep);
        buffers_.push_back({start, size, segment});
        return {0, segment};
    }
    // Stack buffers come and go; the oldest slot is taken over.
    Buffer& reused = buffers_[nextReuse_];
    // Slots are reused in turn: the 33rd buffer takes slot 0, and far addresses given out earlier
    // for segment 2000h then reach the new buffer.
    nextReuse_ = (nextReuse_ + 1) % bufferSlots;
    reused.start = start;
    reused.size = size;
    return {0, reused.segment};
}

uint8_t* AddressSpace::resolve(uint16_t segment, uint16_t offset, uint16_t count) {
    if (const Buffer* buffer = bufferAt(segment)) {
        if (static_cast<uint32_t>(offset) + count > buffer->size) return nullptr;
        return buffer->start + offset;
    }
    const uint32_t address = linear(segment, offset);
    // A range reaching into the VGA windows gives null, as planar memory has no plain bytes to
    // point at.
    if (address + count > lowMemorySize) return nullptr;
    return lowMemory_.data() + address;
}

void AddressSpace::peekBytes(uint16_t segment, uint16_t offset, uint8_t* into, uint16_t count) {
    const Buffer* buffer = bufferAt(segment);
    if (buffer != nullptr && static_cast<uint32_t>(offset) + count <= buffer->size) {
        std::memcpy(into, buffer->start + offset, count);
        return;
    }
    // Reading 4 bytes at offset 8 of a 10-byte buffer gives two bytes, then FFh twice.
    for (uint16_t i = 0; i < count; ++i) into[i] = peek(segment, static_cast<uint16_t>(offset + i));
}

void AddressSpace::pokeBytes(uint16_t segment, uint16_t offset, const uint8_t* bytes, uint16_t count) {
    const uint32_t address = linear(segment, offset);
    const bool noWrap = static_cast<uint32_t>(offset) + count <= 0x10000;
    // A watcher must see each byte, and an offset that wraps returns to the segment's start, so
    // neither case can go as one run.
    if (!onPoke && noWrap && address >= lowMemorySize && address + count <= windowsEnd) {
        vga_.writeWindowRun(address - lowMemorySize, bytes, count);
        return;
    }
    for (uint16_t i = 0; i < count; ++i) poke(segment, static_cast<uint16_t>(offset + i), bytes[i]);
}

void AddressSpace::pokeWatched(uint16_t segment, uint16_t offset, uint8_t value) {
    onPoke(segment, offset, value);
    store(segment, offset, value);
}

void AddressSpace::pokeLowMemory(uint16_t segment, uint16_t offset, uint8_t value) {
    if (const Buffer* buffer = bufferAt(segment)) {
        // A write past the buffer's end is dropped and does not fall through to low memory.
        if (offset < buffer->size) buffer->start[offset] = value;
        return;
    }
    lowMemory_[linear(segment, offset)] = value;
}

}  // namespace host
