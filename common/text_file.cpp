#include "common/text_file.h"

namespace {

constexpr uint8_t carriageReturn = 0x0D;
constexpr uint8_t lineFeed = 0x0A;
constexpr uint8_t endOfFileMark = 0x1A;

// Makes at least one unread byte available unless the data is exhausted. A Ctrl-Z ends the
// data: nothing behind it is ever read.
uint16_t refill(TextFile& file) {
    if (file.position < file.filled || file.dataExhausted) return 0;
    uint16_t got = 0;
    uint16_t code = platform::readFile(file.handle, file.buffer, textFileBufferSize, got);
    if (code != 0) return code;
    file.position = 0;
    file.filled = got;
    if (got == 0) file.dataExhausted = true;
    // The core includes no library header; the builtin is the compiler's memchr, inlined or
    // called from the C library (on DOS from the program's own memory routines).
    const void* mark = __builtin_memchr(file.buffer, endOfFileMark, got);
    if (mark != nullptr) {
        file.filled = static_cast<uint16_t>(static_cast<const uint8_t*>(mark) - file.buffer);
        file.dataExhausted = true;
    }
    return 0;
}

bool hasByte(const TextFile& file) { return file.position < file.filled; }

}  // namespace

uint16_t openTextFile(TextFile& file, const char* path) {
    if (file.handle != platform::noFile) {
        uint16_t code = closeTextFile(file);
        if (code != 0) return code;
    }
    file.position = 0;
    file.filled = 0;
    file.dataExhausted = false;
    return platform::openFile(path, file.handle);
}

uint16_t closeTextFile(TextFile& file) {
    if (file.handle == platform::noFile) return platform::dosError::invalidHandle;
    uint16_t code = platform::closeFile(file.handle);
    file.handle = platform::noFile;
    return code;
}

uint16_t textFileAtEnd(TextFile& file, bool& atEnd) {
    uint16_t code = refill(file);
    if (code != 0) return code;
    atEnd = !hasByte(file);
    return 0;
}

uint16_t readTextLine(TextFile& file, Text& line) {
    line.clear();
    for (;;) {
        uint16_t code = refill(file);
        if (code != 0) return code;
        if (!hasByte(file)) return 0;

        // Copy the run up to the next CR in one go.
        const uint8_t* start = file.buffer + file.position;
        const uint16_t left = static_cast<uint16_t>(file.filled - file.position);
        const void* found = __builtin_memchr(start, carriageReturn, left);
        const uint16_t run = found ? static_cast<uint16_t>(static_cast<const uint8_t*>(found) - start) : left;
        line.appendBytes(reinterpret_cast<const char*>(start), run);
        file.position = static_cast<uint16_t>(file.position + run);
        if (found == nullptr) continue;

        ++file.position;  // the CR
        code = refill(file);
        if (code != 0) return code;
        if (hasByte(file) && file.buffer[file.position] == lineFeed) ++file.position;
        return 0;
    }
}
