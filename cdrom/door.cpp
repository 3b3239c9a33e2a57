/*
 * Turns each door command into a small control block, its first byte the control code, and sends
 * it through ioctlRequest. That fills the one request block shared by the commands and hands it to
 * sendDeviceRequest, so one request must be over before the next is begun.
 */
#include "cdrom/door.h"

#include "cdrom/extension.h"
#include "platform/platform.h"

namespace {

constexpr uint8_t ioctlInput = 3;
constexpr uint8_t ioctlOutput = 12;

// Lives for the one request in flight; its status and reserved bytes are never given values.
DeviceRequest request = {};

}  // namespace

uint16_t ioctlRequest(uint16_t drive, uint8_t command, void* buffer, uint16_t length) {
    using namespace deviceRequestField;
    const platform::FarAddress transfer = platform::farAddressOf(buffer, length);
    // The fixed header takes 13 bytes; the media descriptor at offset 13 is the first behind it.
    request.bytes[headerLength] = 13;
    // The direct route to the driver replaces this with the subunit from the device list.
    request.bytes[subunit] = 0;
    request.bytes[commandCode] = command;
    request.bytes[mediaDescriptor] = 0;
    setRequestWord(request, transferOffset, transfer.offset);
    setRequestWord(request, transferSegment, transfer.segment);
    setRequestWord(request, transferCount, length);
    setRequestWord(request, startingSector, 0);
    setRequestWord(request, volumeIdOffset, 0);
    setRequestWord(request, volumeIdSegment, 0);
    return sendDeviceRequest(drive, request);
}

uint16_t readDoorStatus(uint16_t drive, DoorStatusBlock& block) {
    block.bytes[0] = 6;
    return ioctlRequest(drive, ioctlInput, block.bytes, sizeof block.bytes);
}

uint16_t ejectDisc(uint16_t drive) {
    uint8_t control[1] = {0};
    return ioctlRequest(drive, ioctlOutput, control, sizeof control);
}

uint16_t setDoorLock(uint16_t drive, bool locked) {
    // The second byte is the wish itself: 1 locks the door, 0 unlocks it.
    uint8_t control[2] = {1, static_cast<uint8_t>(locked ? 1 : 0)};
    return ioctlRequest(drive, ioctlOutput, control, sizeof control);
}

uint16_t closeTray(uint16_t drive) {
    uint8_t control[1] = {5};
    return ioctlRequest(drive, ioctlOutput, control, sizeof control);
}
