// The platform contract, answered by the host PC.
#include <immintrin.h>
// glibc 2.36's header spells the type of its answers _Bool, which C++ under clang lacks.
#define _Bool bool
#include <sys/platform/x86.h>
#undef _Bool

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/host/dos_services/program_runner.h"
#include "platform/host/machine/video_bios.h"
#include "platform/host/pc.h"
#include "platform/host/signals.h"
#include "platform/look_in_passes.h"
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
uint16_t readFile(FileHandle handle, uint8_t* buffer, uint16_t count, uint16_t& got) {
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

// The search's two passes over every byte of the catalogue, on the x86-64's vector
// instructions: 16 bytes at a time on any of them, 32 with AVX2 where the processor has it.
namespace {

// Asked of the C library, which has already read the processor's features at start:
// __builtin_cpu_supports would read them all again, at every start, for this one bit.
const bool wideVectors = CPU_FEATURE_ACTIVE(AVX2);

// The sum of the count bytes' tests, byte for byte, by a plain loop.
uint16_t countBytesOneByOne(const uint8_t* start, uint16_t count, uint8_t value) {
    uint16_t found = 0;
    for (uint16_t i = 0; i < count; ++i) found = static_cast<uint16_t>(found + (start[i] == value));
    return found;
}

// Each lane counts up to 255 equal bytes (a compare gives -1 a lane, so a subtraction adds
// 1); then the lanes' sums are added up.
[[gnu::target("avx2")]] uint16_t countBytesWide(const uint8_t* start, uint16_t count, uint8_t value) {
    const __m256i wanted = _mm256_set1_epi8(static_cast<char>(value));
    const uint8_t* at = start;
    const uint8_t* const vectorsEnd = start + count / 32 * 32;
    uint64_t found = 0;
    while (at < vectorsEnd) {
        const uint8_t* const blockEnd = vectorsEnd - at > 255 * 32 ? at + 255 * 32 : vectorsEnd;
        // Two sums, each one round in two: neither waits on the other's addition.
        __m256i lanes = _mm256_setzero_si256(), otherLanes = _mm256_setzero_si256();
        for (; at + 32 < blockEnd; at += 64) {
            lanes = _mm256_sub_epi8(
                lanes, _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)), wanted));
            otherLanes = _mm256_sub_epi8(
                otherLanes, _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 32)), wanted));
        }
        if (at < blockEnd) {
            lanes = _mm256_sub_epi8(
                lanes, _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)), wanted));
            at += 32;
        }
        const __m256i sums = _mm256_add_epi64(_mm256_sad_epu8(lanes, _mm256_setzero_si256()),
                                              _mm256_sad_epu8(otherLanes, _mm256_setzero_si256()));
        found += static_cast<uint64_t>(_mm256_extract_epi64(sums, 0) + _mm256_extract_epi64(sums, 1) +
                                       _mm256_extract_epi64(sums, 2) + _mm256_extract_epi64(sums, 3));
    }
    return static_cast<uint16_t>(found + countBytesOneByOne(at, static_cast<uint16_t>(start + count - at), value));
}

uint16_t countBytesNarrow(const uint8_t* start, uint16_t count, uint8_t value) {
    const __m128i wanted = _mm_set1_epi8(static_cast<char>(value));
    const uint8_t* at = start;
    const uint8_t* const vectorsEnd = start + count / 16 * 16;
    uint64_t found = 0;
    while (at < vectorsEnd) {
        const uint8_t* const blockEnd = vectorsEnd - at > 255 * 16 ? at + 255 * 16 : vectorsEnd;
        __m128i lanes = _mm_setzero_si128();
        for (; at < blockEnd; at += 16)
            lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), wanted));
        const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
        found += static_cast<uint64_t>(_mm_cvtsi128_si64(sums) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
    }
    return static_cast<uint16_t>(found + countBytesOneByOne(at, static_cast<uint16_t>(start + count - at), value));
}

uint16_t findPairOneByOne(const uint8_t* start, uint16_t count, uint8_t first, uint8_t firstFold, uint8_t second,
                          uint8_t secondFold, int16_t distance) {
    for (uint16_t at = 0; at < count; ++at)
        if ((start[at] | firstFold) == first && (start[at + distance] | secondFold) == second) return at;
    return count;
}

// 64 places a round, two vectors of each byte, tested together.
[[gnu::target("avx2")]] uint16_t findPairWide(const uint8_t* start, uint16_t count, uint8_t first, uint8_t firstFold,
                                              uint8_t second, uint8_t secondFold, int16_t distance) {
    const __m256i firstFolds = _mm256_set1_epi8(static_cast<char>(firstFold));
    const __m256i firsts = _mm256_set1_epi8(static_cast<char>(first));
    const __m256i secondFolds = _mm256_set1_epi8(static_cast<char>(secondFold));
    const __m256i seconds = _mm256_set1_epi8(static_cast<char>(second));
    const uint8_t* at = start;
    const uint8_t* const roundsEnd = start + count / 64 * 64;
    for (; at < roundsEnd; at += 64) {
        const __m256i low = _mm256_and_si256(
            _mm256_cmpeq_epi8(_mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)), firstFolds),
                              firsts),
            _mm256_cmpeq_epi8(
                _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + distance)), secondFolds),
                seconds));
        const __m256i high = _mm256_and_si256(
            _mm256_cmpeq_epi8(
                _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 32)), firstFolds), firsts),
            _mm256_cmpeq_epi8(
                _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 32 + distance)), secondFolds),
                seconds));
        if (_mm256_testz_si256(_mm256_or_si256(low, high), _mm256_or_si256(low, high))) continue;
        const uint64_t places = static_cast<uint32_t>(_mm256_movemask_epi8(low)) |
                                static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(high))) << 32;
        return static_cast<uint16_t>(at - start + __builtin_ctzll(places));
    }
    return static_cast<uint16_t>(at - start +
                                 findPairOneByOne(at, static_cast<uint16_t>(start + count - at), first, firstFold,
                                                  second, secondFold, distance));
}

uint16_t findPairNarrow(const uint8_t* start, uint16_t count, uint8_t first, uint8_t firstFold, uint8_t second,
                        uint8_t secondFold, int16_t distance) {
    const __m128i firstFolds = _mm_set1_epi8(static_cast<char>(firstFold));
    const __m128i firsts = _mm_set1_epi8(static_cast<char>(first));
    const __m128i secondFolds = _mm_set1_epi8(static_cast<char>(secondFold));
    const __m128i seconds = _mm_set1_epi8(static_cast<char>(second));
    const uint8_t* at = start;
    const uint8_t* const vectorsEnd = start + count / 16 * 16;
    for (; at < vectorsEnd; at += 16) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const __m128i further = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + distance));
        const __m128i both = _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(here, firstFolds), firsts),
                                           _mm_cmpeq_epi8(_mm_or_si128(further, secondFolds), seconds));
        const uint32_t places = static_cast<uint32_t>(_mm_movemask_epi8(both));
        if (places != 0) return static_cast<uint16_t>(at - start + __builtin_ctz(places));
    }
    return static_cast<uint16_t>(at - start +
                                 findPairOneByOne(at, static_cast<uint16_t>(start + count - at), first, firstFold,
                                                  second, secondFold, distance));
}

uint16_t countBytes(const uint8_t* start, uint16_t count, uint8_t value) {
    return wideVectors ? countBytesWide(start, count, value) : countBytesNarrow(start, count, value);
}

uint16_t findBytePair(const uint8_t* start, uint16_t count, const BytePair& pair) {
    return (wideVectors ? findPairWide : findPairNarrow)(start, count, pair.first, pair.firstFold, pair.second,
                                                         pair.secondFold, pair.distance);
}

}  // namespace

// The passes on the vector instructions: the C library's memchr for the Ctrl-Z, ours for the
// pair and the line ends.
BufferLook lookThrough(const uint8_t* buffer, uint16_t from, uint16_t to, uint16_t markFrom, const PlaceBytes& bytes,
                       uint16_t placeFrom, uint16_t placeTo) {
    return lookInPasses(buffer, from, to, markFrom, bytes, placeFrom, placeTo, findBytePair,
                        [](BufferLook& look, const uint8_t* start, uint16_t first) {
                            const uint16_t count = static_cast<uint16_t>(look.stop - first);
                            look.lineEnds = countBytes(start + first, count, '\r');
                            if (look.lineEnds > 0)
                                look.lastLineEnd = static_cast<uint16_t>(
                                    static_cast<const uint8_t*>(memrchr(start + first, '\r', count)) - start);
                        });
}

// Nothing on the host interrupts the program, so there is nothing to hold off.
void disableInterrupts() {}

void enableInterrupts() {}

void endProgram(uint8_t exitCode) { host::endRun(exitCode); }

}  // namespace platform
