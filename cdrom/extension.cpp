/*
 * Asks the CD-ROM extension about drives and carries request blocks to their driver. The first
 * request fetches the version, which is kept and picks the route for the whole run: function
 * 1510h, or the driver's own entry points. The direct route also needs the device tables, read
 * once at its first use. Both routes give back the status word that the driver left in the request
 * block.
 */
#include "cdrom/extension.h"

#include "platform/platform.h"

namespace {

constexpr uint8_t multiplexInterrupt = 0x2F;
constexpr uint16_t noDriver = 0xFFFF;
constexpr uint16_t maximumDrives = 26;
constexpr uint16_t deviceListEntrySize = 5;

// Asked once per run: 0 until then.
int16_t extensionVersion = 0;
// FFFFh until the device tables have been read.
uint16_t driveCount = 0xFFFF;
uint16_t firstDrive = 0;
uint8_t driveNumbers[maximumDrives] = {};
// Per drive: subunit, device header offset (word), device header segment (word).
uint8_t deviceList[maximumDrives * deviceListEntrySize] = {};

bool carrySet(const platform::InterruptRegisters& registers) { return (registers.flags & platform::carryFlag) != 0; }

platform::InterruptRegisters extensionCall(uint16_t function) {
    platform::InterruptRegisters registers = {};
    registers.ax = function;
    return registers;
}

// With carry set the registers hold no answer, so count and first become 0 and later searches find
// no drive.
bool queryInstall(uint16_t& count, uint16_t& first) {
    platform::InterruptRegisters registers = extensionCall(0x1500);
    platform::callInterrupt(multiplexInterrupt, registers);
    if (carrySet(registers)) {
        count = 0;
        first = 0;
        return false;
    }
    count = registers.bx;
    first = registers.cx;
    return true;
}

bool readIntoTable(uint16_t function, uint8_t* table, uint16_t size) {
    platform::InterruptRegisters registers = extensionCall(function);
    const platform::FarAddress address = platform::farAddressOf(table, size);
    registers.es = address.segment;
    registers.bx = address.offset;
    platform::callInterrupt(multiplexInterrupt, registers);
    return !carrySet(registers);
}

bool readDeviceList() { return readIntoTable(0x1501, deviceList, sizeof deviceList); }

bool readDriveNumbers() { return readIntoTable(0x150D, driveNumbers, sizeof driveNumbers); }

// FFFFh stands for a failed call. Kept as a signed number it is -1: below every version compared
// with, so the direct route is taken, and not 0, so the question is not asked again.
uint16_t queryVersion() {
    platform::InterruptRegisters registers = extensionCall(0x150C);
    platform::callInterrupt(multiplexInterrupt, registers);
    if (carrySet(registers)) return 0xFFFF;
    // An answer of 0 is taken as version 1.00; kept as 0 it would mean "not asked yet".
    if (registers.bx == 0) return 0x0100;
    return registers.bx;
}

uint16_t sendThroughExtension(uint16_t drive, DeviceRequest& request) {
    platform::InterruptRegisters registers = extensionCall(0x1510);
    const platform::FarAddress address = platform::farAddressOf(&request, sizeof request);
    registers.cx = drive;
    registers.es = address.segment;
    registers.bx = address.offset;
    platform::callInterrupt(multiplexInterrupt, registers);
    return requestWord(request, deviceRequestField::status);
}

// The version must be known before this runs, as it decides where the drive numbers come from.
// Afterwards driveCount is no longer FFFFh, even when no drive was reported, unless the extension
// itself gave that count.
void readDeviceTables() {
    queryInstall(driveCount, firstDrive);
    readDeviceList();
    if (extensionVersion >= 0x0200) {
        readDriveNumbers();
    } else {
        // Below 2.00 the drives are taken as consecutive: first drive 3 and a count of 2 give 3
        // and 4.
        for (uint16_t i = 0; i < driveCount && i < maximumDrives; ++i)
            driveNumbers[i] = static_cast<uint8_t>((firstDrive + i) & 0xFF);
    }
}

uint16_t callDriverDirectly(uint16_t drive, DeviceRequest& request) {
    if (driveCount == 0xFFFF) readDeviceTables();

    uint16_t entry = 0;
    while (entry < driveCount && entry < maximumDrives && driveNumbers[entry] != drive) ++entry;
    // The search ran off the end of the drives or of the table, so the drive is unknown.
    if (entry == driveCount || entry == maximumDrives) return noDriver;

    // Drive numbers and device list run in step: entry 1 has its five bytes from offset 5 on.
    const uint8_t* listEntry = deviceList + entry * deviceListEntrySize;
    request.bytes[deviceRequestField::subunit] = listEntry[0];
    const uint16_t headerOffset = static_cast<uint16_t>(listEntry[1] | (listEntry[2] << 8));
    const uint16_t headerSegment = static_cast<uint16_t>(listEntry[3] | (listEntry[4] << 8));
    // The header is read below at fixed offsets from its segment, which holds only when it starts
    // at offset 0.
    if (headerOffset != 0) return noDriver;

    // A DOS device header keeps the offset of its strategy routine at 6 and of its interrupt
    // routine at 8, both in the header's segment.
    const platform::FarAddress strategy = {platform::peekWord(headerSegment, 6), headerSegment};
    const platform::FarAddress interrupt = {platform::peekWord(headerSegment, 8), headerSegment};
    const platform::FarAddress address = platform::farAddressOf(&request, sizeof request);
    // The strategy routine only takes note of the request's address; the interrupt routine then
    // does the work, so the order matters.
    platform::callFar(strategy, address);
    platform::callFar(interrupt, address);
    return requestWord(request, deviceRequestField::status);
}

}  // namespace

bool isCdRomDrive(uint16_t drive) {
    platform::InterruptRegisters registers = extensionCall(0x150B);
    registers.cx = drive;
    platform::callInterrupt(multiplexInterrupt, registers);
    // ADADh in BX shows that the extension answered at all; AX then tells whether the drive is one
    // of its own.
    return registers.bx == 0xADAD && registers.ax != 0;
}

uint16_t sendDeviceRequest(uint16_t drive, DeviceRequest& request) {
    if (extensionVersion == 0) extensionVersion = static_cast<int16_t>(queryVersion());
    // 0210h is 2.16 as the extension counts: the minor number is binary.
    if (extensionVersion >= 0x0210) return sendThroughExtension(drive, request);
    return callDriverDirectly(drive, request);
}
