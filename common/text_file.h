// Text files read line by line, the same way on every platform: a line ends at CR, and a LF
// right after the CR belongs to the line end (a LF anywhere else is an ordinary character);
// Ctrl-Z (1Ah) ends the file; a line longer than 255 characters keeps its first 255 and the
// rest of it is skipped; a read past the end gives an empty line.
// Every operation returns the platform's input/output error code, 0 for success.
#pragma once

#include <stdint.h>

#include "common/bounded_text.h"
#include "platform/platform.h"

// Each read fills the whole buffer: the fewer reads, the faster a search. But each page of
// the buffer costs the first read a page fault, which a small catalogue, or a search that
// stops at its 500th hit, pays as much as a large one: with 96 KB a search of 1,223,800 lines
// took 2.5 % less time than with 60 KB, and one of 12,238 lines the same; with 128 KB the
// large one took hardly less again and the small one 3 % more. 24 pages, so that every read
// ends where a page of the file does. A platform with little room for data (DOS) builds with
// a smaller one.
#ifndef QUORVISTA_TEXT_FILE_BUFFER
#define QUORVISTA_TEXT_FILE_BUFFER 98304
#endif
constexpr platform::ByteCount textFileBufferSize = QUORVISTA_TEXT_FILE_BUFFER;
static_assert(textFileBufferSize == QUORVISTA_TEXT_FILE_BUFFER, "the buffer's offsets reach its end");
// Where a kernel copies each read into the buffer (the host's), a buffer that begins 1 to 31
// bytes into a page takes more than twice as long to fill: the copy's loads wait on its own
// stores of a moment before, which lie at the same place of another page. Nothing copies so
// on DOS, whose data has no bytes to spare.
#ifndef QUORVISTA_TEXT_FILE_ALIGNMENT
#define QUORVISTA_TEXT_FILE_ALIGNMENT 64
#endif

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
    alignas(QUORVISTA_TEXT_FILE_ALIGNMENT) uint8_t buffer[textFileBufferSize];
};

// Opens the file at its first line; an open file is closed first.
uint16_t openTextFile(TextFile& file, const char* path);
uint16_t closeTextFile(TextFile& file);
// True when no character is left or the next one is Ctrl-Z.
uint16_t textFileAtEnd(TextFile& file, bool& atEnd);
uint16_t readTextLine(TextFile& file, Text& line);
// A text as the search looks for it: made from its letters as capitals, each of which matches
// its small letter too; every other character only itself. What a place of it holds is worked
// out once, for the whole search.
struct SoughtText {
    platform::PlaceBytes bytes;  // its length and bytes among them
    bool onNoLine;               // it holds a line end or a Ctrl-Z, which no line does
};
SoughtText soughtTextOf(const Text& upperText);
// Reads on to the first line that holds the text within its first 255 characters, testing
// the lines in the buffer itself: only that line becomes a Text. Stops at that line (found,
// the line in line, the file behind it), at the end of the file, or before the next read;
// linesPassed counts the lines before, none of which held it. The reads are those that
// reading line by line makes, each at the same line.
uint16_t findLineHolding(TextFile& file, const SoughtText& text, platform::ByteCount& linesPassed, Text& line,
                         bool& found);
