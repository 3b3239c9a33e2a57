// DOORTEST.EXE, for the DOSBox test: the system's own door commands, by whichever route the
// CD-ROM extension's version gives, sent to drive D: in the order the disc request and its
// next pass use them and then once each more, each answer written to C:\DOORS.TXT as a line:
// the command, the driver's status word and, after a status reading, the device parameters.
// The first line is the version the extension reports; the last, a status request for C:,
// which is no CD-ROM drive, shows the route: FFFF when the request went straight to the
// drivers and found none; through function 1510h, whatever the extension left in the block.
// Built from the same sources and start-up as QUORVIST.EXE, with this in place of the system.
#include <stdint.h>

#include "app/startup.h"
#include "cdrom/door.h"
#include "platform/platform.h"
#include "tests/dos/probe_record.h"

namespace {

constexpr uint16_t driveC = 2, driveD = 3;

char recordChars[512];
ProbeRecord record = {recordChars, sizeof recordChars, 0};

void add(const char* text) { addText(record, text); }

void addHex(uint32_t value, int digits) {
    static const char hex[] = "0123456789ABCDEF";
    for (int i = digits - 1; i >= 0; --i)
        if (record.length < record.room) record.chars[record.length++] = hex[(value >> (4 * i)) & 0x0F];
}

void answer(const char* command, uint16_t status) {
    add(command);
    add(" ");
    addHex(status, 4);
    add("\r\n");
}

void status(uint16_t drive) {
    DoorStatusBlock block = {};
    const uint16_t word = readDoorStatus(drive, block);
    add("status ");
    addHex(word, 4);
    add(" ");
    const uint32_t parameters = block.bytes[1] | static_cast<uint32_t>(block.bytes[2]) << 8 |
                                static_cast<uint32_t>(block.bytes[3]) << 16 |
                                static_cast<uint32_t>(block.bytes[4]) << 24;
    addHex(parameters, 8);
    add("\r\n");
}

void version() {
    platform::InterruptRegisters registers = {};
    registers.ax = 0x150C;
    platform::callInterrupt(0x2F, registers);
    add("version ");
    addHex(registers.bx, 4);
    add((registers.flags & platform::carryFlag) != 0 ? " carry\r\n" : "\r\n");
}

}  // namespace

void startSystem() {
    version();
    status(driveD);
    answer("unlock", setDoorLock(driveD, false));
    status(driveD);
    answer("eject", ejectDisc(driveD));
    status(driveD);
    answer("close", closeTray(driveD));
    status(driveD);
    answer("lock", setDoorLock(driveD, true));
    status(driveD);
    answer("eject", ejectDisc(driveD));
    status(driveD);
    answer("unlock", setDoorLock(driveD, false));
    status(driveD);
    add("C: ");
    status(driveC);
    writeProbeRecord(record, "C:\\DOORS.TXT");
    platform::endProgram(0);
}
