/*
 * Gathers a probe's text in its own buffer, silently cut off at the room, then puts it on disk
 * through DOS interrupt 21h.
 */
#include "tests/dos/probe_record.h"

#include "platform/platform.h"

namespace {

platform::InterruptRegisters dosCall(uint16_t ax, const void* buffer) {
    platform::InterruptRegisters registers = {};
    const platform::FarAddress address = platform::farAddressOf(const_cast<void*>(buffer), 1);
    registers.ax = ax;
    registers.ds = address.segment;
    registers.es = address.segment;
    registers.dx = address.offset;
    return registers;
}

}  // namespace

void addText(ProbeRecord& record, const char* text) {
    while (*text != 0 && record.length < record.room) record.chars[record.length++] = *text++;
}

void writeProbeRecord(const ProbeRecord& record, const char* path) {
    // CX stays 0 from dosCall, so the file gets plain attributes; on carry AX holds an error code,
    // not a handle.
    platform::InterruptRegisters registers = dosCall(0x3C00, path);  // create
    platform::callInterrupt(0x21, registers);
    if ((registers.flags & platform::carryFlag) != 0) return;
    const uint16_t handle = registers.ax;
    registers = dosCall(0x4000, record.chars);
    registers.bx = handle;
    registers.cx = record.length;
    platform::callInterrupt(0x21, registers);
    // Close needs only the handle in BX; path just fills dosCall's buffer argument.
    registers = dosCall(0x3E00, path);
    registers.bx = handle;
    platform::callInterrupt(0x21, registers);
}
