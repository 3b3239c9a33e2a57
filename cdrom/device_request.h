// The 26-byte request block of the CD-ROM device driver interface, as raw little-endian bytes.
#pragma once

#include <stdint.h>

struct DeviceRequest {
    uint8_t bytes[26];
};

namespace deviceRequestField {
// Byte offsets into the block. Transfer address and volume id are far pointers, offset word first
// and segment word behind it.
constexpr uint16_t headerLength = 0;
constexpr uint16_t subunit = 1;
constexpr uint16_t commandCode = 2;
constexpr uint16_t status = 3;
constexpr uint16_t mediaDescriptor = 13;
constexpr uint16_t transferOffset = 14;
constexpr uint16_t transferSegment = 16;
constexpr uint16_t transferCount = 18;
constexpr uint16_t startingSector = 20;
constexpr uint16_t volumeIdOffset = 22;
constexpr uint16_t volumeIdSegment = 24;
}  // namespace deviceRequestField

// Put together from single bytes because status lies at an odd offset: 34h at 3 and 12h at 4 give
// 1234h. The offset may be 24 at most.
inline uint16_t requestWord(const DeviceRequest& request, uint16_t at) {
    return static_cast<uint16_t>(request.bytes[at] | (request.bytes[at + 1] << 8));
}

inline void setRequestWord(DeviceRequest& request, uint16_t at, uint16_t value) {
    request.bytes[at] = static_cast<uint8_t>(value & 0xFF);
    request.bytes[at + 1] = static_cast<uint8_t>(value >> 8);
}
