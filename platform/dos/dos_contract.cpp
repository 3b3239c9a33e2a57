// The platform contract on real DOS: interrupt 21h for files, directories, the console,
// the clock and EXEC; interrupt 16h for keys; the adapter's memory and ports directly.
#include <stddef.h>
#include <stdint.h>

#include "app/startup.h"
#include "platform/dos/extended_key.h"
#include "platform/dos/scan_table.h"
#include "platform/grace_after_player.h"
#include "platform/platform.h"

extern "C" {
// From startup.S.
void dosInterrupt(uint32_t number, platform::InterruptRegisters* registers);
void dosFarCall(uint32_t offset, uint32_t segment, uint32_t es, uint32_t bx);
void dosExec(const char* program, void* parameterBlock);
void breakHandler();
void criticalErrorHandler();
extern char far_paragraph[];  // linker symbol: where the far tables begin, in paragraphs

// Written by start-up and by the handlers.
uint16_t pspSegment;
volatile uint8_t breakPressed;
volatile uint16_t criticalErrorCode;
void dosMain();
}

namespace {

// DOS's own codes that the contract reports otherwise: a critical error the handler failed,
// and the range that DOS gives the device's codes 0 to 12 in.
constexpr uint16_t failedOnCriticalError = 83;
constexpr uint16_t firstDeviceError = 19;
constexpr uint16_t lastDeviceError = 31;

uint16_t offsetOf(const void* pointer) { return static_cast<uint16_t>(reinterpret_cast<uintptr_t>(pointer)); }

uint16_t dataSegment() {
    uint16_t segment;
    asm volatile("movw %%ds, %0" : "=r"(segment));
    return segment;
}

uint16_t codeSegment() {
    uint16_t segment;
    asm volatile("movw %%cs, %0" : "=r"(segment));
    return segment;
}

platform::InterruptRegisters dosCall(uint16_t ax) {
    platform::InterruptRegisters registers = {};
    registers.ax = ax;
    registers.ds = dataSegment();
    registers.es = dataSegment();
    return registers;
}

bool failed(const platform::InterruptRegisters& registers) { return (registers.flags & platform::carryFlag) != 0; }

// DOS's own code, or a device failure with the device's code (a drive not ready).
uint16_t errorOf(const platform::InterruptRegisters& registers) {
    using namespace platform::dosError;
    if (!failed(registers)) return none;
    if (registers.ax == failedOnCriticalError) return static_cast<uint16_t>(deviceFailure + (criticalErrorCode & 0xFF));
    if (registers.ax >= firstDeviceError && registers.ax <= lastDeviceError)
        return static_cast<uint16_t>(deviceFailure + registers.ax - firstDeviceError);
    return registers.ax;
}

// The vectors the program takes over, with the values they had before.
struct TakenVector {
    uint8_t number;
    void (*handler)();
    uint16_t offset, segment;  // the other value, not in the vector now
};
TakenVector takenVectors[] = {
    {0x1B, breakHandler, 0, 0},
    {0x23, breakHandler, 0, 0},
    {0x24, criticalErrorHandler, 0, 0},
};
bool vectorsOurs = false;

void takeVectors() {
    for (TakenVector& vector : takenVectors) {
        platform::InterruptRegisters registers = dosCall(static_cast<uint16_t>(0x3500 | vector.number));
        dosInterrupt(0x21, &registers);
        vector.offset = registers.bx;
        vector.segment = registers.es;
        registers = dosCall(static_cast<uint16_t>(0x2500 | vector.number));
        registers.ds = codeSegment();
        registers.dx = offsetOf(reinterpret_cast<const void*>(vector.handler));
        dosInterrupt(0x21, &registers);
    }
    vectorsOurs = true;
}

uint16_t pendingScanCode = 0;  // the second code of an extended key, 0x100 + code when there
bool graceDue = false;         // set as a player's run ends
uint32_t randomState = 1;

void honourBreak() {
    if (breakPressed) platform::endProgram(255);
}

size_t lengthOf(const char* text) {
    size_t length = 0;
    while (text[length] != 0) ++length;
    return length;
}

// Builds the EXEC parameter block's pieces: the tail as DOS wants it and the two FCBs.
struct ExecBlock {
    uint16_t environment;
    uint16_t tailOffset, tailSegment;
    uint16_t fcb1Offset, fcb1Segment;
    uint16_t fcb2Offset, fcb2Segment;
} __attribute__((packed));

uint8_t execTail[128];
uint8_t fcb1[37];
uint8_t fcb2[37];

// Parses a file name from the text into the FCB (function 29h); returns where it stopped.
uint16_t parseIntoFcb(uint16_t from, uint8_t* fcb) {
    for (uint16_t i = 0; i < 37; ++i) fcb[i] = 0;
    platform::InterruptRegisters registers = dosCall(0x2901);
    registers.si = from;
    registers.di = offsetOf(fcb);
    dosInterrupt(0x21, &registers);
    return registers.si;
}

char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// EXEC loads a batch file as code, which hangs DOS: the command interpreter runs it.
bool isBatchFile(const char* path) {
    const size_t length = lengthOf(path);
    if (length < 4 || path[length - 4] != '.') return false;
    const char* extension = path + length - 3;
    return upper(extension[0]) == 'B' && upper(extension[1]) == 'A' && upper(extension[2]) == 'T';
}

// The command interpreter named by COMSPEC in our environment; false when none is.
bool commandInterpreter(char* buffer, uint16_t capacity) {
    static const char name[] = "COMSPEC=";
    using platform::peekByte;
    const uint16_t environment = platform::peekWord(pspSegment, 0x2C);
    for (uint16_t at = 0; peekByte(environment, at) != 0;) {
        uint16_t matched = 0;
        while (name[matched] != 0 && peekByte(environment, static_cast<uint16_t>(at + matched)) == name[matched])
            ++matched;
        if (name[matched] == 0) {
            at = static_cast<uint16_t>(at + matched);
            uint16_t length = 0;
            while (length + 1 < capacity && peekByte(environment, at) != 0)
                buffer[length++] = static_cast<char>(peekByte(environment, at++));
            buffer[length] = 0;
            return length > 0;
        }
        while (peekByte(environment, at) != 0) ++at;
        ++at;
    }
    return false;
}

}  // namespace

extern "C" void dosMain() {
    takeVectors();
    startSystem();
}

namespace platform {

void ownPath(char* buffer, uint16_t capacity) {
    // Behind the environment's strings (ended by an empty one) come a count word and the path.
    const uint16_t environment = peekWord(pspSegment, 0x2C);
    uint16_t at = 0;
    while (peekByte(environment, at) != 0 || peekByte(environment, static_cast<uint16_t>(at + 1)) != 0) ++at;
    at = static_cast<uint16_t>(at + 4);
    uint16_t length = 0;
    while (length + 1 < capacity && peekByte(environment, at) != 0)
        buffer[length++] = static_cast<char>(peekByte(environment, at++));
    buffer[length] = 0;
}

uint16_t openFile(const char* path, FileHandle& handle) {
    InterruptRegisters registers = dosCall(0x3D00);
    registers.dx = offsetOf(path);
    dosInterrupt(0x21, &registers);
    handle = failed(registers) ? noFile : static_cast<FileHandle>(registers.ax);
    return errorOf(registers);
}

uint16_t readFile(FileHandle handle, uint8_t* buffer, ByteCount count, ByteCount& got) {
    InterruptRegisters registers = dosCall(0x3F00);
    registers.bx = static_cast<uint16_t>(handle);
    registers.cx = count;
    registers.dx = offsetOf(buffer);
    dosInterrupt(0x21, &registers);
    got = failed(registers) ? 0 : registers.ax;
    return errorOf(registers);
}

uint16_t closeFile(FileHandle handle) {
    InterruptRegisters registers = dosCall(0x3E00);
    registers.bx = static_cast<uint16_t>(handle);
    dosInterrupt(0x21, &registers);
    return errorOf(registers);
}

void writeConsoleLine(const char* text) {
    static const char lineEnd[2] = {13, 10};
    InterruptRegisters registers = dosCall(0x4000);
    registers.bx = 1;
    registers.cx = static_cast<uint16_t>(lengthOf(text));
    registers.dx = offsetOf(text);
    dosInterrupt(0x21, &registers);
    registers = dosCall(0x4000);
    registers.bx = 1;
    registers.cx = 2;
    registers.dx = offsetOf(lineEnd);
    dosInterrupt(0x21, &registers);
}

void clearConsoleScreen() {
    InterruptRegisters registers = dosCall(0x0800);  // the colours at the cursor
    dosInterrupt(0x10, &registers);
    const uint16_t colours = static_cast<uint16_t>(registers.ax >> 8);
    registers = dosCall(0x0600);
    registers.bx = static_cast<uint16_t>(colours << 8);
    registers.cx = 0;
    registers.dx = 0x184F;
    dosInterrupt(0x10, &registers);
}

bool biosKeyWaiting() {
    InterruptRegisters registers = dosCall(0x0100);
    dosInterrupt(0x16, &registers);
    return (registers.flags & 0x0040) == 0;  // ZF clear: a key is there
}

uint32_t hundredthsOfDay() {
    ClockReading now;
    readClock(now);
    return ((static_cast<uint32_t>(now.hours) * 60 + now.minutes) * 60 + now.seconds) * 100 + now.hundredths;
}

// Whether a key comes within the time, the clock read as it goes (across midnight too).
bool keyWithin(uint32_t hundredths) {
    constexpr uint32_t day = 24ul * 60 * 60 * 100;
    const uint32_t start = hundredthsOfDay();
    for (;;) {
        honourBreak();
        if (biosKeyWaiting()) return true;
        const uint32_t now = hundredthsOfDay();
        if ((now + day - start) % day >= hundredths) return false;
    }
}

bool keyWaiting() {
    honourBreak();
    if (pendingScanCode != 0) return true;
    if (graceDue) {
        graceDue = false;
        return keyWithin(graceAfterPlayerMilliseconds / 10);
    }
    return biosKeyWaiting();
}

uint8_t readKey() {
    graceDue = false;
    honourBreak();
    if (pendingScanCode != 0) {
        const uint8_t code = static_cast<uint8_t>(pendingScanCode & 0xFF);
        pendingScanCode = 0;
        return code;
    }
    InterruptRegisters registers = dosCall(0x0000);
    dosInterrupt(0x16, &registers);
    honourBreak();
    const uint8_t character = static_cast<uint8_t>(registers.ax & 0xFF);
    const uint8_t scanCode = static_cast<uint8_t>(registers.ax >> 8);
    if (startsExtendedKey(character, scanCode)) {
        pendingScanCode = static_cast<uint16_t>(0x100 | scanCode);
        return 0;
    }
    return character;
}

void readClock(ClockReading& reading) {
    InterruptRegisters registers = dosCall(0x2C00);
    dosInterrupt(0x21, &registers);
    reading.hours = registers.cx >> 8;
    reading.minutes = registers.cx & 0xFF;
    reading.seconds = registers.dx >> 8;
    reading.hundredths = registers.dx & 0xFF;
}

void seedRandom(const ClockReading& seed) {
    randomState = ((static_cast<uint32_t>(seed.hours) * 60 + seed.minutes) * 60 + seed.seconds) * 100 + seed.hundredths;
    if (randomState == 0) randomState = 1;
}

// xorshift32; values past the last whole multiple of the bound are drawn again.
uint16_t randomBelow(uint16_t bound) {
    if (bound <= 1) return 0;
    const uint32_t limit = 0xFFFFFFFFu - 0xFFFFFFFFu % bound;
    uint32_t value;
    do {
        randomState ^= randomState << 13;
        randomState ^= randomState >> 17;
        randomState ^= randomState << 5;
        value = randomState;
    } while (value >= limit);
    return static_cast<uint16_t>(value % bound);
}

void currentDirectory(char* buffer, uint16_t capacity) {
    InterruptRegisters registers = dosCall(0x1900);
    dosInterrupt(0x21, &registers);
    const uint8_t drive = static_cast<uint8_t>(registers.ax & 0xFF);
    char directory[68];
    directory[0] = 0;
    registers = dosCall(0x4700);
    registers.dx = 0;
    registers.si = offsetOf(directory);
    dosInterrupt(0x21, &registers);
    if (failed(registers)) directory[0] = 0;
    uint16_t length = 0;
    const char prefix[3] = {static_cast<char>('A' + drive), ':', '\\'};
    for (char c : prefix)
        if (length + 1 < capacity) buffer[length++] = c;
    for (const char* c = directory; *c != 0 && length + 1 < capacity; ++c) buffer[length++] = *c;
    buffer[length] = 0;
}

uint16_t changeDirectory(const char* path) {
    if (path[0] != 0 && path[1] == ':') {
        const uint8_t letter = static_cast<uint8_t>(path[0]);
        const uint8_t wanted = static_cast<uint8_t>((letter >= 'a' ? letter - 'a' : letter - 'A'));
        InterruptRegisters registers = dosCall(0x0E00);
        registers.dx = wanted;
        dosInterrupt(0x21, &registers);
        registers = dosCall(0x1900);
        dosInterrupt(0x21, &registers);
        if ((registers.ax & 0xFF) != wanted) return dosError::invalidDrive;
    }
    InterruptRegisters registers = dosCall(0x3B00);
    registers.dx = offsetOf(path);
    dosInterrupt(0x21, &registers);
    return errorOf(registers);
}

void executeProgram(const char* programPath, const char* commandTail) {
    // A batch file runs as "/C", its path and its tail, cut to the 126 characters of a tail.
    static char interpreter[80];
    static char batchTail[127];
    const char* program = programPath;
    const char* tail = commandTail;
    if (isBatchFile(programPath)) {
        // No interpreter to run it: a start that fails, as any other, is not reported. Nor is
        // a tail that the interpreter would read as a redirection or a pipe (a catalogue
        // line's path reaches random play's tail unchecked): the tail never makes a command.
        if (!commandInterpreter(interpreter, sizeof interpreter)) return;
        for (const char* c = commandTail; *c != 0; ++c)
            if (*c == '<' || *c == '>' || *c == '|') return;
        size_t length = 0;
        const char* const pieces[] = {"/C ", programPath, " ", commandTail};
        for (const char* piece : pieces)
            for (const char* c = piece; *c != 0 && length + 1 < sizeof batchTail; ++c) batchTail[length++] = *c;
        batchTail[length] = 0;
        program = interpreter;
        tail = batchTail;
    }
    const size_t length = lengthOf(tail);
    execTail[0] = static_cast<uint8_t>(length);
    for (size_t i = 0; i < length; ++i) execTail[1 + i] = static_cast<uint8_t>(tail[i]);
    execTail[1 + length] = 13;
    // The player's two default FCBs come from the tail's first two items, as COMMAND.COM
    // fills them.
    const uint16_t afterFirst = parseIntoFcb(offsetOf(execTail + 1), fcb1);
    parseIntoFcb(afterFirst, fcb2);
    static ExecBlock block;
    const uint16_t segment = dataSegment();
    block = {0, offsetOf(execTail), segment, offsetOf(fcb1), segment, offsetOf(fcb2), segment};
    releaseScanTable();
    dosExec(program, &block);
    graceDue = true;
}

void swapVectors() {
    for (TakenVector& vector : takenVectors) {
        InterruptRegisters registers = dosCall(static_cast<uint16_t>(0x3500 | vector.number));
        dosInterrupt(0x21, &registers);
        const uint16_t currentOffset = registers.bx, currentSegment = registers.es;
        registers = dosCall(static_cast<uint16_t>(0x2500 | vector.number));
        registers.ds = vector.segment;
        registers.dx = vector.offset;
        dosInterrupt(0x21, &registers);
        vector.offset = currentOffset;
        vector.segment = currentSegment;
    }
    vectorsOurs = !vectorsOurs;
}

void callInterrupt(uint8_t number, InterruptRegisters& registers) { dosInterrupt(number, &registers); }

void callFar(FarAddress entry, FarAddress esBx) { dosFarCall(entry.offset, entry.segment, esBx.segment, esBx.offset); }

FarAddress farAddressOf(void* buffer, uint16_t) {
    // The far tables are linked from 10000h on; everything else lies in the data segment.
    const uintptr_t address = reinterpret_cast<uintptr_t>(buffer);
    if (address >= 0x10000) {
        const uint16_t farSegment = static_cast<uint16_t>(codeSegment() + reinterpret_cast<uintptr_t>(far_paragraph));
        return {static_cast<uint16_t>(address & 0x0F), static_cast<uint16_t>(farSegment + ((address - 0x10000) >> 4))};
    }
    return {static_cast<uint16_t>(address), dataSegment()};
}

uint8_t peekByte(uint16_t segment, uint16_t offset) {
    uint8_t value;
    asm volatile("pushw %%es\n\tmovw %w1, %%es\n\tmovb %%es:(%%bx), %0\n\tpopw %%es"
                 : "=a"(value)
                 : "r"(segment), "b"(offset)
                 : "memory");
    return value;
}

uint16_t peekWord(uint16_t segment, uint16_t offset) {
    return static_cast<uint16_t>(peekByte(segment, offset) |
                                 (peekByte(segment, static_cast<uint16_t>(offset + 1)) << 8));
}

void pokeByte(uint16_t segment, uint16_t offset, uint8_t value) {
    asm volatile("pushw %%es\n\tmovw %w0, %%es\n\tmovb %b2, %%es:(%%bx)\n\tpopw %%es"
                 :
                 : "r"(segment), "b"(offset), "a"(value)
                 : "memory");
}

// ES is the data segment and the direction flag clear, as everywhere; DI, SI and CX wrap
// within their 16 bits as the byte calls' offsets do.
void peekBytes(uint16_t segment, uint16_t offset, uint8_t* into, uint16_t count) {
    asm volatile("pushw %%ds\n\tmovw %w3, %%ds\n\trep movsb\n\tpopw %%ds"
                 : "+S"(offset), "+D"(into), "+c"(count)
                 : "r"(segment)
                 : "memory");
}

void pokeBytes(uint16_t segment, uint16_t offset, const uint8_t* bytes, uint16_t count) {
    asm volatile("pushw %%es\n\tmovw %w3, %%es\n\trep movsb\n\tpopw %%es"
                 : "+D"(offset), "+S"(bytes), "+c"(count)
                 : "r"(segment)
                 : "memory");
}

void outByte(uint16_t port, uint8_t value) { asm volatile("outb %b0, %w1" : : "a"(value), "d"(port)); }

void outWord(uint16_t port, uint16_t value) { asm volatile("outw %w0, %w1" : : "a"(value), "d"(port)); }

void disableInterrupts() { asm volatile("cli"); }

void enableInterrupts() { asm volatile("sti"); }

void endProgram(uint8_t exitCode) {
    // DOS restores 22h to 24h from the PSP at the end; 1Bh is ours to give back.
    if (vectorsOurs) swapVectors();
    InterruptRegisters registers = dosCall(static_cast<uint16_t>(0x4C00 | exitCode));
    dosInterrupt(0x21, &registers);
    for (;;) {
    }
}

}  // namespace platform
