// The platform contract, answered by the host PC.
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/host/dos_services/program_runner.h"
#include "platform/host/machine/video_bios.h"
#include "platform/host/pc.h"
#include "platform/host/signals.h"
#include "platform/platform.h"

namespace platform {

namespace {

void copyOut(const std::string& text, char* buffer, uint16_t capacity) {
    const size_t length = text.size() < capacity ? text.size() : capacity - 1u;
    std::memcpy(buffer, text.data(), length);
    buffer[length] = 0;
}

// A break asked for ends the program at this keyboard call; SIGINT is the user's Ctrl-Break
// in every front-end.
void honourBreak(host::Pc& machine) {
    host::signals::actOnSignals();
    if (host::signals::takeInterrupt()) machine.keyboard.requestBreak();
    if (machine.keyboard.breakRequested()) host::endRun(255);
}

// Where the program works without asking for keys, a signal is acted on all the same.
void frontEndTurn(host::Pc& machine) {
    if (machine.frontEnd) machine.frontEnd->tick();
    host::signals::actOnSignals();
}

}  // namespace

void ownPath(char* buffer, uint16_t capacity) { copyOut(host::pc().ownPath, buffer, capacity); }

uint16_t openFile(const char* path, FileHandle& handle) { return host::pc().files.open(path, handle); }

// The search scans the whole catalogue, and random play reads up to its line, without asking
// for a key: the front-end gets its turn here so that their screen shows while they run.
uint16_t readFile(FileHandle handle, uint8_t* buffer, ByteCount count, ByteCount& got) {
    host::Pc& machine = host::pc();
    frontEndTurn(machine);
    return machine.files.read(handle, buffer, count, got);
}

uint16_t closeFile(FileHandle handle) { return host::pc().files.close(handle); }

void writeConsoleLine(const char* text) { host::pc().console.writeLine(text); }

void clearConsoleScreen() { host::pc().console.clearScreen(); }

bool keyWaiting() {
    host::Pc& machine = host::pc();
    machine.frontEnd->collectKeys(machine.keyboard, false);
    honourBreak(machine);
    return machine.keyboard.waiting();
}

uint8_t readKey() {
    host::Pc& machine = host::pc();
    do {
        machine.frontEnd->collectKeys(machine.keyboard, !machine.keyboard.waiting());
        honourBreak(machine);
    } while (!machine.keyboard.waiting());
    return machine.keyboard.take();
}

// Likewise the disc request's wait for the drive to settle, which only reads the clock.
void readClock(ClockReading& reading) {
    host::Pc& machine = host::pc();
    frontEndTurn(machine);
    reading = machine.clock.read();
}

void seedRandom(const ClockReading& seed) { host::pc().random.seed(seed); }

uint16_t randomBelow(uint16_t bound) { return host::pc().random.below(bound); }

void currentDirectory(char* buffer, uint16_t capacity) {
    copyOut(host::pc().drives.currentDirectory(), buffer, capacity);
}

uint16_t changeDirectory(const char* path) { return host::pc().drives.changeDirectory(path); }

void executeProgram(const char* programPath, const char* commandTail) {
    host::runProgram(host::pc(), programPath, commandTail);
}

// The host takes over no interrupt vectors.
void swapVectors() {}

void callInterrupt(uint8_t number, InterruptRegisters& registers) {
    host::Pc& machine = host::pc();
    registers.flags &= static_cast<uint16_t>(~carryFlag);
    if (number == 0x10) host::videoBios(machine.vga, machine.console, registers);
    if (number == 0x2F) machine.cdromExtension.interrupt(registers);
}

void callFar(FarAddress entry, FarAddress esBx) { host::pc().cdromExtension.farCall(entry, esBx); }

FarAddress farAddressOf(void* buffer, uint16_t size) { return host::pc().memory.addressOf(buffer, size); }

uint8_t peekByte(uint16_t segment, uint16_t offset) { return host::pc().memory.peek(segment, offset); }

uint16_t peekWord(uint16_t segment, uint16_t offset) {
    host::AddressSpace& memory = host::pc().memory;
    return static_cast<uint16_t>(memory.peek(segment, offset) |
                                 (memory.peek(segment, static_cast<uint16_t>(offset + 1)) << 8));
}

void pokeByte(uint16_t segment, uint16_t offset, uint8_t value) { host::pc().memory.poke(segment, offset, value); }

void peekBytes(uint16_t segment, uint16_t offset, uint8_t* into, uint16_t count) {
    host::pc().memory.peekBytes(segment, offset, into, count);
}

void pokeBytes(uint16_t segment, uint16_t offset, const uint8_t* bytes, uint16_t count) {
    host::pc().memory.pokeBytes(segment, offset, bytes, count);
}

void outByte(uint16_t port, uint8_t value) { host::pc().vga.writePort(port, value); }

void outWord(uint16_t port, uint16_t value) { host::pc().vga.writePortWord(port, value); }

// Nothing on the host interrupts the program, so there is nothing to hold off.
void disableInterrupts() {}

void enableInterrupts() {}

void endProgram(uint8_t exitCode) { host::endRun(exitCode); }

}  // namespace platform
