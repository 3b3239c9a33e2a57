// SCANTEST.EXE, for the DOSBox test of the search's scan: every text of C:\TEXTS.TXT (one a
// line, LF ending each) looked for with the system's findLineHolding through every catalogue
// named in C:\FILES.TXT, as the search does, without its stop at 500 hits. Each pair gives a
// line of C:\SCANS.TXT: the file, the text's number, the hits, the lines and a hash (FNV-1a)
// of each hit's line number and line. Run as SCANTEST /L it first takes all the memory DOS
// has left, so that the scan goes without its table; its first line then says how much it took.
// Otherwise its last line gives the largest free block before the first scan, after the last
// and once the table is given back, as a play does before the player starts.
// Built from the same sources and start-up as QUORVIST.EXE, with this in place of the system.
#include <stdint.h>

#include "app/startup.h"
#include "common/catalogue_scan.h"
#include "common/text_file.h"
#include "common/upper_copy.h"
#include "platform/dos/scan_table.h"
#include "platform/platform.h"
#include "tests/dos/probe_record.h"

extern "C" uint16_t pspSegment;

namespace {

char recordChars[16384];
ProbeRecord record = {recordChars, sizeof recordChars, 0};
uint8_t names[512], texts[1024];
TextFile catalogue;

void add(const char* text) { addText(record, text); }

void addNumber(uint32_t value) {
    char digits[11];
    int count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    while (count > 0 && record.length < record.room) record.chars[record.length++] = digits[--count];
}

uint16_t readWhole(const char* path, uint8_t* into, uint16_t room) {
    platform::FileHandle handle = 0;
    if (platform::openFile(path, handle) != 0) return 0;
    platform::ByteCount got = 0;
    platform::readFile(handle, into, room, got);
    platform::closeFile(handle);
    return got;
}

bool lowMemoryAsked() {
    const uint8_t tailLength = platform::peekByte(pspSegment, 0x80);
    for (uint16_t i = 0; i + 1 < tailLength; ++i)
        if (platform::peekByte(pspSegment, static_cast<uint16_t>(0x81 + i)) == '/' &&
            (platform::peekByte(pspSegment, static_cast<uint16_t>(0x82 + i)) | 0x20) == 'l')
            return true;
    return false;
}

// Asking for more than there is tells how much there is, in paragraphs.
uint16_t largestFreeBlock() {
    platform::InterruptRegisters registers = {};
    registers.ax = 0x4800;
    registers.bx = 0xFFFF;
    platform::callInterrupt(0x21, registers);
    return registers.bx;
}

void takeAllMemory() {
    const uint16_t largest = largestFreeBlock();
    platform::InterruptRegisters registers = {};
    registers.ax = 0x4800;
    registers.bx = largest;
    platform::callInterrupt(0x21, registers);
    add("taken ");
    addNumber((registers.flags & platform::carryFlag) != 0 ? 0 : largest);
    add(" paragraphs\r\n");
}

void scan(const char* path, uint16_t textNumber, const Text& text) {
    add(path);
    add(" ");
    addNumber(textNumber);
    if (openTextFile(catalogue, path) != 0) {
        add(" cannot be opened\r\n");
        return;
    }
    SoughtText sought = soughtTextOf(upperCopy(text));
    uint32_t lines = 0, hits = 0, hash = 2166136261u;
    auto mix = [&](uint8_t byte) { hash = (hash ^ byte) * 16777619u; };
    Text line;
    for (;;) {
        bool atEnd = false;
        if (textFileAtEnd(catalogue, atEnd) != 0 || atEnd) break;
        uint16_t passed = 0;
        bool found = false;
        if (findLineHolding(catalogue, sought, passed, line, found) != 0) break;
        lines += passed;
        if (!found) continue;
        ++lines;
        ++hits;
        for (int shift = 0; shift < 32; shift += 8) mix(static_cast<uint8_t>(lines >> shift));
        mix(static_cast<uint8_t>(line.length));
        for (uint16_t i = 0; i < line.length; ++i) mix(static_cast<uint8_t>(line.chars[i]));
    }
    closeTextFile(catalogue);
    add(" hits ");
    addNumber(hits);
    add(" lines ");
    addNumber(lines);
    add(" hash ");
    addNumber(hash);
    add("\r\n");
}

}  // namespace

void startSystem() {
    const bool lowMemory = lowMemoryAsked();
    if (lowMemory) takeAllMemory();
    const uint16_t freeBefore = largestFreeBlock();
    const uint16_t namesLength = readWhole("C:\\FILES.TXT", names, sizeof names - 1);
    const uint16_t textsLength = readWhole("C:\\TEXTS.TXT", texts, sizeof texts);
    for (uint16_t nameStart = 0; nameStart < namesLength;) {
        uint16_t nameEnd = nameStart;
        while (nameEnd < namesLength && names[nameEnd] != '\n') ++nameEnd;
        names[nameEnd] = 0;
        const char* path = reinterpret_cast<const char*>(names + nameStart);
        uint16_t textNumber = 0;
        for (uint16_t textStart = 0; textStart < textsLength; ++textNumber) {
            Text text;
            while (textStart < textsLength && texts[textStart] != '\n')
                text.append(static_cast<char>(texts[textStart++]));
            ++textStart;
            scan(path, textNumber, text);
        }
        nameStart = static_cast<uint16_t>(nameEnd + 1);
    }
    if (!lowMemory) {
        add("free before ");
        addNumber(freeBefore);
        add(" after ");
        addNumber(largestFreeBlock());
        releaseScanTable();
        add(" given back ");
        addNumber(largestFreeBlock());
        add("\r\n");
    }
    writeProbeRecord(record, "C:\\SCANS.TXT");
    platform::endProgram(0);
}
