#include "common/text_file.h"

#include "common/upper_copy.h"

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
    const void* mark = __builtin_memchr(file.buffer, endOfFileMark, got);
    if (mark != nullptr) {
        file.filled = static_cast<uint16_t>(static_cast<const uint8_t*>(mark) - file.buffer);
        file.dataExhausted = true;
    }
    return 0;
}

bool hasByte(const TextFile& file) { return file.position < file.filled; }

uint16_t offsetIn(const TextFile& file, const void* at) {
    return static_cast<uint16_t>(static_cast<const uint8_t*>(at) - file.buffer);
}

// The offset of the first byte of that value in the buffer from start on; the end of the
// data when there is none.
uint16_t nextByte(const TextFile& file, uint16_t start, uint8_t value) {
    const void* found = __builtin_memchr(file.buffer + start, value, static_cast<uint16_t>(file.filled - start));
    return found ? offsetIn(file, found) : file.filled;
}

// Where the text's first character stands in the buffer, in either case for a letter a-z;
// each of the two is looked for again only once the search has passed it.
struct FirstCharacterPlaces {
    uint8_t capital;
    uint8_t small;  // the capital itself when it has no small letter
    uint16_t nextCapital;
    uint16_t nextSmall;
};

FirstCharacterPlaces placesOf(const TextFile& file, char first) {
    const uint8_t capital = static_cast<uint8_t>(first);
    const uint8_t small = capital >= 'A' && capital <= 'Z' ? static_cast<uint8_t>(capital + ('a' - 'A')) : capital;
    const uint16_t start = file.position;
    return {capital, small, nextByte(file, start, capital), small == capital ? file.filled : nextByte(file, start, small)};
}

uint16_t nextPlace(const TextFile& file, FirstCharacterPlaces& places, uint16_t start) {
    if (places.nextCapital < start) places.nextCapital = nextByte(file, start, places.capital);
    if (places.small != places.capital && places.nextSmall < start) places.nextSmall = nextByte(file, start, places.small);
    return places.nextCapital < places.nextSmall ? places.nextCapital : places.nextSmall;
}

// Whether the characters at chars, from the text's second on, are those of the text.
bool restMatches(const char* chars, const Text& upperText) {
    for (uint16_t i = 1; i < upperText.length; ++i)
        if (upperChar(chars[i]) != upperText.chars[i]) return false;
    return true;
}

bool lineHolds(const Text& line, const Text& upperText) {
    if (upperText.length == 0) return true;
    for (uint16_t start = 0; start + upperText.length <= line.length; ++start)
        if (upperChar(line.chars[start]) == upperText.chars[0] && restMatches(line.chars + start, upperText)) return true;
    return false;
}

// Tests the lines that the buffer holds whole, from the current one on: those whose line
// end, and the byte behind its CR, are in the buffer, and the last line of the data. True
// at the first that holds the text, with the file behind it; otherwise the file stands at
// the first line not tested.
bool findInBuffer(TextFile& file, const Text& upperText, uint16_t& linesPassed, Text& line) {
    const char* const chars = reinterpret_cast<const char*>(file.buffer);
    FirstCharacterPlaces places = placesOf(file, upperText.chars[0]);
    uint16_t lineStart = file.position;
    while (lineStart < file.filled) {
        const uint16_t lineEnd = nextByte(file, lineStart, carriageReturn);
        uint16_t next = lineEnd;
        if (lineEnd < file.filled) {
            next = static_cast<uint16_t>(lineEnd + 1);
            if (next == file.filled && !file.dataExhausted) break;  // a LF may follow in the next read
            if (next < file.filled && file.buffer[next] == lineFeed) ++next;
        } else if (!file.dataExhausted) {
            break;  // the line goes on in the next read
        }
        // A match must lie within the first 255 characters.
        const uint16_t limit = lineEnd - lineStart > Text::capacity ? static_cast<uint16_t>(lineStart + Text::capacity) : lineEnd;
        for (uint16_t place = nextPlace(file, places, lineStart); place + upperText.length <= limit;
             place = nextPlace(file, places, static_cast<uint16_t>(place + 1))) {
            if (restMatches(chars + place, upperText)) {
                line.clear();
                line.appendBytes(chars + lineStart, static_cast<uint16_t>(limit - lineStart));
                file.position = next;
                return true;
            }
        }
        ++linesPassed;
        lineStart = next;
    }
    file.position = lineStart;
    return false;
}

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

uint16_t findLineHolding(TextFile& file, const Text& upperText, uint16_t& linesPassed, Text& line, bool& found) {
    linesPassed = 0;
    found = false;
    uint16_t code = refill(file);
    if (code != 0 || !hasByte(file)) return code;
    if (upperText.length > 0) {
        found = findInBuffer(file, upperText, linesPassed, line);
        if (found || !hasByte(file)) return 0;
    }
    // A line that runs past the buffer's end is read whole and tested as a Text.
    code = readTextLine(file, line);
    if (code != 0) return code;
    found = lineHolds(line, upperText);
    if (!found) ++linesPassed;
    return 0;
}
