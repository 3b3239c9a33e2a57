// The drive door commands, each an IOCTL request to the CD-ROM drive's driver. Each returns
// the driver's status word, which no caller examines.
#pragma once

#include <stdint.h>

// Byte 0 the control code (6); bytes 1-4 the 32-bit device parameters, bit 0 set when the
// door is open.
struct DoorStatusBlock {
    uint8_t bytes[5];
};

inline bool doorOpen(const DoorStatusBlock& block) { return (block.bytes[1] & 0x01) != 0; }

uint16_t ioctlRequest(uint16_t drive, uint8_t command, void* buffer, uint16_t length);
uint16_t readDoorStatus(uint16_t drive, DoorStatusBlock& block);
uint16_t ejectDisc(uint16_t drive);
uint16_t setDoorLock(uint16_t drive, bool locked);
uint16_t closeTray(uint16_t drive);
