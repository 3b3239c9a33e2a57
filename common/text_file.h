// Text files read line by line, the same way on every platform: a line ends at CR, and a LF
// right after the CR belongs to the line end (a LF anywhere else is an ordinary character);
// Ctrl-Z (1Ah) ends the file; a line longer than 255 characters keeps its first 255 and the
// rest of it is skipped; a read past the end gives an empty line.
// Every operation returns the platform's input/output error code, 0 for success.
#pragma once

#include <stdint.h>

#include "common/bounded_text.h"
#include "platform/platform.h"

// Each read fills the whole buffer: the fewer reads, the faster a search; 24 pages, so that
// every read ends where a page of the file does. DOS, with little room for data, builds with a
// smaller one.
#ifndef QUORVISTA_TEXT_FILE_BUFFER
#define QUORVISTA_TEXT_FILE_BUFFER 98304
#endif
constexpr platform::ByteCount textFileBufferSize = QUORVISTA_TEXT_FILE_BUFFER;
static_assert(textFileBufferSize == QUORVISTA_TEXT_FILE_BUFFER, "the buffer's offsets reach its end");
// A closed file is all zeros, so that one costs nothing in the program's image (on DOS,
// where no start-up code of the language runs, a global one lands in the zeroed BSS) or
// in its read-only data. Its buffer is read only as far as a read filled it, so a file made
// on the stack leaves it as it finds it: zeroing it would cost each such file its whole size.
struct TextFile {
    bool open = false;
    platform::FileHandle handle = 0;   // when open
    platform::ByteCount position = 0;  // next unread byte of the buffer
    platform::ByteCount filled = 0;    // bytes in the buffer
    platform::ByteCount markFree = 0;  // no Ctrl-Z stands in the buffer before this offset
    bool dataExhausted = false;
    uint8_t buffer[textFileBufferSize];
};

// Opens the file at its first line; an open file is closed first.
uint16_t openTextFile(TextFile& file, const char* path);
uint16_t closeTextFile(TextFile& file);
// True when no character is left or the next one is Ctrl-Z.
uint16_t textFileAtEnd(TextFile& file, bool& atEnd);
uint16_t readTextLine(TextFile& file, Text& line);

constexpr uint8_t carriageReturn = 0x0D;
constexpr uint8_t lineFeed = 0x0A;
constexpr uint8_t endOfFileMarker = 0x1A;

// The offset behind a line end whose CR stands just before `at`: a LF there belongs to it.
inline platform::ByteCount behindLineEnd(const TextFile& file, platform::ByteCount at) {
    return at < file.filled && file.buffer[at] == lineFeed ? static_cast<platform::ByteCount>(at + 1) : at;
}
// Makes at least one unread byte available unless the data is exhausted.
uint16_t refill(TextFile& file);
// Ends the data at the first end-of-file marker before upTo, looked for from file.markFree on.
void endDataAtMarker(TextFile& file, platform::ByteCount upTo);
