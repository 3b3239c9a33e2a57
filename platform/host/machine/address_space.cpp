#include "platform/host/machine/address_space.h"

namespace host {

namespace {

// The program's buffers get segments 2000h, 2100h, ... with their data at offset 0.
constexpr uint16_t firstBufferSegment = 0x2000;
constexpr uint16_t bufferSegmentStep = 0x0100;
constexpr unsigned bufferSlots = 32;

}  // namespace

AddressSpace::AddressSpace(Vga& vga) : vga_(vga), lowMemory_(lowMemorySize) {}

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
    nextReuse_ = (nextReuse_ + 1) % bufferSlots;
    reused.start = start;
    reused.size = size;
    return {0, reused.segment};
}

// Slot i always has segment firstBufferSegment + i * bufferSegmentStep, so the segment names
// its slot: every byte the program draws asks this.
const AddressSpace::Buffer* AddressSpace::bufferAt(uint16_t segment) const {
    if (segment < firstBufferSegment) return nullptr;
    const unsigned distance = segment - firstBufferSegment;
    const unsigned slot = distance / bufferSegmentStep;
    if (distance % bufferSegmentStep != 0 || slot >= buffers_.size()) return nullptr;
    return &buffers_[slot];
}

uint8_t* AddressSpace::resolve(uint16_t segment, uint16_t offset, uint16_t count) {
    if (const Buffer* buffer = bufferAt(segment)) {
        if (static_cast<uint32_t>(offset) + count > buffer->size) return nullptr;
        return buffer->start + offset;
    }
    const uint32_t address = linear(segment, offset);
    if (address + count > lowMemorySize) return nullptr;
    return lowMemory_.data() + address;
}

// The adapter's windows first, as in poke.
uint8_t AddressSpace::peek(uint16_t segment, uint16_t offset) {
    const uint32_t address = linear(segment, offset);
    if (address >= lowMemorySize) return address < windowsEnd ? vga_.readWindow(address - lowMemorySize) : 0xFF;
    if (const Buffer* buffer = bufferAt(segment)) return offset < buffer->size ? buffer->start[offset] : 0xFF;
    return lowMemory_[address];
}

void AddressSpace::pokeLowMemory(uint16_t segment, uint16_t offset, uint8_t value) {
    if (const Buffer* buffer = bufferAt(segment)) {
        if (offset < buffer->size) buffer->start[offset] = value;
        return;
    }
    lowMemory_[linear(segment, offset)] = value;
}

}  // namespace host
