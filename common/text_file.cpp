#include "common/text_file.h"

#include "platform/platform.h"

using platform::ByteCount;

namespace {

bool hasByte(const TextFile& file) { return file.position < file.filled; }

ByteCount offsetIn(const TextFile& file, const void* at) {
    return static_cast<ByteCount>(static_cast<const uint8_t*>(at) - file.buffer);
}

}  // namespace

uint16_t refill(TextFile& file) {
    if (file.position < file.filled || file.dataExhausted) return 0;
    ByteCount got = 0;
    uint16_t code = platform::readFile(file.handle, file.buffer, textFileBufferSize, got);
    if (code != 0) return code;
    file.position = 0;
    file.filled = got;
    file.markFree = 0;
    if (got == 0) file.dataExhausted = true;
    return 0;
}

// The marker ends the data: nothing behind it is ever read. The bytes of a read are looked at
// for one as they are first needed, so that the search, which looks for it on its own way
// through them, does not go through them twice.
void endDataAtMarker(TextFile& file, ByteCount upTo) {
    if (upTo <= file.markFree) return;
    // The core includes no library header; the builtin is the compiler's memchr, inlined or
    // called from the C library (on DOS from the program's own memory routines).
    const void* marker =
        __builtin_memchr(file.buffer + file.markFree, endOfFileMarker, static_cast<ByteCount>(upTo - file.markFree));
    if (marker == nullptr) {
        file.markFree = upTo;
        return;
    }
    file.filled = offsetIn(file, marker);
    file.markFree = file.filled;
    file.dataExhausted = true;
}

uint16_t openTextFile(TextFile& file, const char* path) {
    if (file.open) {
        uint16_t code = closeTextFile(file);
        if (code != 0) return code;
    }
    file.position = 0;
    file.filled = 0;
    file.dataExhausted = false;
    const uint16_t code = platform::openFile(path, file.handle);
    file.open = code == 0;
    return code;
}

uint16_t closeTextFile(TextFile& file) {
    if (!file.open) return platform::dosError::invalidHandle;
    file.open = false;
    return platform::closeFile(file.handle);
}

uint16_t textFileAtEnd(TextFile& file, bool& atEnd) {
    uint16_t code = refill(file);
    if (code != 0) return code;
    if (hasByte(file)) endDataAtMarker(file, static_cast<ByteCount>(file.position + 1));
    atEnd = !hasByte(file);
    return 0;
}

uint16_t readTextLine(TextFile& file, Text& line) {
    line.clear();
    for (;;) {
        uint16_t code = refill(file);
        if (code != 0) return code;

        // Copy the run up to the next CR in one go, or up to a Ctrl-Z before it.
        const uint8_t* start = file.buffer + file.position;
        const void* found =
            __builtin_memchr(start, carriageReturn, static_cast<ByteCount>(file.filled - file.position));
        ByteCount runEnd = found ? offsetIn(file, found) : file.filled;
        endDataAtMarker(file, runEnd);
        if (runEnd > file.filled) {
            runEnd = file.filled;
            found = nullptr;
        }
        if (!hasByte(file)) return 0;
        line.appendBytes(reinterpret_cast<const char*>(start), runEnd - file.position);
        file.position = runEnd;
        if (found == nullptr) continue;

        ++file.position;  // the CR
        code = refill(file);
        if (code != 0) return code;
        file.position = behindLineEnd(file, file.position);
        return 0;
    }
}
