// The narrow contract between the catalogue browser and the machine it runs on.
// Implemented twice: by the host PC (platform/host/) and by real DOS (platform/dos/).
// Paths crossing this line are DOS paths in code page 437, zero-terminated.
#pragma once

#include <stdint.h>

namespace platform {

// ---- Own path ---------------------------------------------------------------------------

// The running program's full DOS path ("C:\QUORVIST.EXE"), zero-terminated, cut to fit.
void ownPath(char* buffer, uint16_t capacity);

// ---- Input/output error codes -----------------------------------------------------------
// Those of DOS, on every platform: the system reports them as they are and exits with them.

namespace dosError {
constexpr uint16_t none = 0;
constexpr uint16_t fileNotFound = 2;
constexpr uint16_t pathNotFound = 3;
constexpr uint16_t tooManyOpenFiles = 4;
constexpr uint16_t accessDenied = 5;
constexpr uint16_t invalidHandle = 6;
constexpr uint16_t invalidDrive = 15;
// A device failure is reported as this plus the device's own error code.
constexpr uint16_t deviceFailure = 150;
constexpr uint16_t driveNotReady = deviceFailure + 2;
// The device codes count from 0 (write-protected); 0Bh is a read fault, 0Ah a write fault.
constexpr uint16_t readFault = deviceFailure + 0x0B;
}  // namespace dosError

// ---- Files ------------------------------------------------------------------------------
// Every operation returns a dosError code.

typedef int16_t FileHandle;
constexpr FileHandle noFile = -1;

// A count of bytes, or an offset into a buffer, as reads and scans of their bytes take them:
// 16 bits on DOS, whose data lies in segments of 64 KB and whose reads are at most that; 32 on
// the host, whose reads of more cost fewer calls.
#ifdef QUORVISTA_16_BIT_OFFSETS
typedef uint16_t ByteCount;
#else
typedef uint32_t ByteCount;
#endif

uint16_t openFile(const char* path, FileHandle& handle);
// Reads up to count bytes; got is 0 at the end of the file.
uint16_t readFile(FileHandle handle, uint8_t* buffer, ByteCount count, ByteCount& got);
uint16_t closeFile(FileHandle handle);

// ---- Console ----------------------------------------------------------------------------

// One line at the console's cursor, in its current colours, followed by CR LF.
void writeConsoleLine(const char* text);
// Every cell of the text screen a blank in the console's current colours.
void clearConsoleScreen();

// ---- Keyboard ---------------------------------------------------------------------------
// A key code per read; an extended key is 0 then its scan code, and that scan code counts
// as a waiting key. Ctrl-Break ends the program with exit code 255 at the next of these.

bool keyWaiting();
uint8_t readKey();

// ---- Clock and pseudo-random numbers ----------------------------------------------------

struct ClockReading {
    uint16_t hours;
    uint16_t minutes;
    uint16_t seconds;
    uint16_t hundredths;
};

void readClock(ClockReading& reading);
void seedRandom(const ClockReading& seed);
// A uniform integer from 0 to bound - 1 (bound at least 1).
uint16_t randomBelow(uint16_t bound);

// ---- Current directory ------------------------------------------------------------------

// The current drive's letter, ":\" and its current directory ("C:\" at the root, no final
// "\" elsewhere); the drive's root when the platform cannot tell. Never fails.
void currentDirectory(char* buffer, uint16_t capacity);
// A path beginning with a letter and ":" first makes that drive the current drive
// (error 15 when it cannot be), then sets that drive's current directory.
uint16_t changeDirectory(const char* path);

// ---- Program execution ------------------------------------------------------------------

// Runs the program (full path) with the command tail and waits until it ends. A failed
// start and the program's exit code are not reported.
void executeProgram(const char* programPath, const char* commandTail);
// Exchanges the interrupt vectors taken over by the program's own start-up support with
// the values they had when it started. Done around a player run, so that the player meets
// the operating system's own Ctrl-Break and critical error handling rather than ours (which
// only take note for this program's next call), and ours are back for the rest of the run.
void swapVectors();

// ---- Interrupts, driver calls, memory and ports -----------------------------------------

struct InterruptRegisters {
    uint16_t ax, bx, cx, dx, bp, si, di, ds, es, flags;
};
constexpr uint16_t carryFlag = 0x0001;

// Loads the nine registers, issues the interrupt with the carry clear, stores all nine and
// the flags back.
void callInterrupt(uint8_t number, InterruptRegisters& registers);

struct FarAddress {
    uint16_t offset;
    uint16_t segment;
};

// A far call into a driver entry point with ES:BX set to the given address.
void callFar(FarAddress entry, FarAddress esBx);

// The far address of one of the program's own buffers, for handing it to an interrupt
// or a driver. DOS computes it from the segments and needs no size; the host PC gives each
// buffer a segment of its own and lets an interrupt or a driver reach only size bytes
// there.
FarAddress farAddressOf(void* buffer, uint16_t size);

uint8_t peekByte(uint16_t segment, uint16_t offset);
uint16_t peekWord(uint16_t segment, uint16_t offset);
void pokeByte(uint16_t segment, uint16_t offset, uint8_t value);
// As count calls of peekByte or of pokeByte would, one byte after the other from
// segment:offset on (the offset wrapping within the segment), in one call: a screen's row of
// cells or a glyph of the font.
void peekBytes(uint16_t segment, uint16_t offset, uint8_t* into, uint16_t count);
void pokeBytes(uint16_t segment, uint16_t offset, const uint8_t* bytes, uint16_t count);

void outByte(uint16_t port, uint8_t value);
void outWord(uint16_t port, uint16_t value);

void disableInterrupts();
void enableInterrupts();

// ---- Program end ------------------------------------------------------------------------

[[noreturn]] void endProgram(uint8_t exitCode);

}  // namespace platform
