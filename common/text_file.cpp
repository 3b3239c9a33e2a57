#include "common/text_file.h"

#include "common/upper_copy.h"
#include "platform/platform.h"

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

uint16_t offsetIn(const TextFile& file, const void* at) {
    return static_cast<uint16_t>(static_cast<const uint8_t*>(at) - file.buffer);
}

// The offset of the first byte of that value in the buffer from start on; the end of the
// data when there is none.
uint16_t nextByte(const TextFile& file, uint16_t start, uint8_t value) {
    const void* found = __builtin_memchr(file.buffer + start, value, static_cast<uint16_t>(file.filled - start));
    return found ? offsetIn(file, found) : file.filled;
}

// How many thousandths of a catalogue's bytes a character makes up, roughly (letters in either
// case; from the collection's catalogue): the text's rarest character and its rarer neighbour
// are the ones looked for in the buffer, so that the places that hold both are few whatever
// the text.
uint16_t shareOf(uint8_t character) {
    static const uint8_t letterShares[26] = {34, 4,  13, 32, 44, 12, 9,  11, 31, 2, 9, 19, 36,
                                             29, 45, 4,  1,  38, 18, 23, 16, 11, 2, 7, 5,  7};
    if (character >= 'A' && character <= 'Z') return letterShares[character - 'A'];
    if (character == ' ') return 410;
    if (character == '.' || character == '\\' || character == lineFeed) return 20;
    if (character >= '0' && character <= '9') return 4;
    if (character == 0x82) return 4;  // the commonest accented letter of French titles
    if (character == 0x8A || character == '*' || character == '~' || character == '#' || character == '_') return 2;
    return 1;
}

// Two of the text's characters that a place of the text must hold: the rarer one at offset
// in the text and the other distance on (before it when negative); a letter as its small
// letter with the bit that tells the cases (20h) to be set in the byte, every other
// character as itself.
struct CharacterPair {
    uint16_t offset;
    int16_t distance;
    uint8_t first, firstFold, second, secondFold;
};

uint8_t foldOf(char upper) { return upper >= 'A' && upper <= 'Z' ? 0x20 : 0; }

// The text's rarest character and a second one (the one character twice for a text of one):
// the rarer of its neighbours unless a character further away is less than half as common,
// as two characters side by side stand together far more seldom than two apart ("DO" of
// "DOME" 21 times in the demo's catalogue, "D?M" 1,191 times).
CharacterPair rarestPairOf(const Text& upperText) {
    auto share = [&](uint16_t at) { return shareOf(static_cast<uint8_t>(upperText.chars[at])); };
    uint16_t rarest = 0;
    for (uint16_t at = 1; at < upperText.length; ++at)
        if (share(at) < share(rarest)) rarest = at;
    uint16_t near = rarest, far = rarest;
    for (uint16_t at = 0; at < upperText.length; ++at) {
        if (at == rarest) continue;
        uint16_t& best = at + 1 == rarest || at == rarest + 1 ? near : far;
        if (best == rarest || share(at) < share(best)) best = at;
    }
    const uint16_t next = near != rarest && (far == rarest || share(near) <= 2 * share(far)) ? near : far;
    const char first = upperText.chars[rarest], second = upperText.chars[next];
    return {rarest,
            static_cast<int16_t>(next - rarest),
            static_cast<uint8_t>(static_cast<uint8_t>(first) | foldOf(first)),
            foldOf(first),
            static_cast<uint8_t>(static_cast<uint8_t>(second) | foldOf(second)),
            foldOf(second)};
}

// The first place from start on where the text may begin, as both characters of the pair
// stand there; a place too late for the text when there is none.
uint16_t nextPlace(const TextFile& file, const CharacterPair& pair, uint16_t start, uint16_t length) {
    if (file.filled < length) return file.filled;
    const uint16_t end = static_cast<uint16_t>(file.filled - length + 1);
    if (start >= end) return end;
    return static_cast<uint16_t>(
        start + platform::findBytePair(file.buffer + start + pair.offset, static_cast<uint16_t>(end - start),
                                       pair.first, pair.firstFold, pair.second, pair.secondFold, pair.distance));
}

// Whether the characters at chars are those of the text.
bool holdsTextAt(const char* chars, const Text& upperText) {
    for (uint16_t i = 0; i < upperText.length; ++i)
        if (upperChar(chars[i]) != upperText.chars[i]) return false;
    return true;
}

bool lineHolds(const Text& line, const Text& upperText) {
    if (upperText.length == 0) return true;
    for (uint16_t start = 0; start + upperText.length <= line.length; ++start)
        if (holdsTextAt(line.chars + start, upperText)) return true;
    return false;
}

// The offset of the last CR in the buffer from start up to, but not including, end; end
// when there is none.
uint16_t lastLineEnd(const TextFile& file, uint16_t start, uint16_t end) {
    for (uint16_t at = end; at > start; --at)
        if (file.buffer[at - 1] == carriageReturn) return static_cast<uint16_t>(at - 1);
    return end;
}

// Counts the lines that end from lineStart up to, but not including, end, and moves
// lineStart behind the last of them and the LF after its CR. The byte behind that CR must
// be in the buffer, or the data exhausted.
void passLines(const TextFile& file, uint16_t& lineStart, uint16_t end, uint16_t& linesPassed) {
    const uint16_t lastEnd = lastLineEnd(file, lineStart, end);
    if (lastEnd == end) return;
    const uint16_t ends =
        platform::countBytes(file.buffer + lineStart, static_cast<uint16_t>(lastEnd + 1 - lineStart), carriageReturn);
    linesPassed = static_cast<uint16_t>(linesPassed + ends);
    lineStart = static_cast<uint16_t>(lastEnd + 1);
    if (lineStart < file.filled && file.buffer[lineStart] == lineFeed) ++lineStart;
}

// Looks for the text in the buffer as it stands, line ends and all, from the current line
// on; only where it stands is its line made out: it counts when it lies within the line's
// first 255 characters (a line holds no CR, and the LF after a line's CR is no character of
// a line). True at the first line that holds it, with the file behind that line. Otherwise
// the file stands at the first line not tested, and the lines before it are counted: all
// that the buffer holds whole (the last line of the data too), or those before a line that
// holds the text but goes on in the next read.
bool findInBuffer(TextFile& file, const Text& upperText, uint16_t& linesPassed, Text& line) {
    const char* const chars = reinterpret_cast<const char*>(file.buffer);
    const uint16_t length = upperText.length;
    const bool holdsLineEnd = __builtin_memchr(upperText.chars, carriageReturn, length) != nullptr;
    const CharacterPair pair = rarestPairOf(upperText);
    uint16_t lineStart = file.position;
    for (uint16_t place = nextPlace(file, pair, lineStart, length); !holdsLineEnd && place + length <= file.filled;
         place = nextPlace(file, pair, static_cast<uint16_t>(place + 1), length)) {
        if (!holdsTextAt(chars + place, upperText)) continue;
        passLines(file, lineStart, place, linesPassed);
        if (place < lineStart || place + length - lineStart > Text::capacity) continue;
        const uint16_t lineEnd = nextByte(file, place, carriageReturn);
        uint16_t next = lineEnd;
        if (lineEnd < file.filled) {
            next = static_cast<uint16_t>(lineEnd + 1);
            if (next < file.filled && file.buffer[next] == lineFeed) ++next;
        }
        if (next == file.filled && !file.dataExhausted) {
            file.position = lineStart;  // the line, or its LF, goes on in the next read
            return false;
        }
        const uint16_t kept =
            lineEnd - lineStart > Text::capacity ? Text::capacity : static_cast<uint16_t>(lineEnd - lineStart);
        line.clear();
        line.appendBytes(chars + lineStart, kept);
        file.position = next;
        return true;
    }
    // A CR at the very end waits for the next read: a LF may follow it.
    uint16_t end = file.filled;
    if (!file.dataExhausted && end > lineStart && file.buffer[end - 1] == carriageReturn) --end;
    passLines(file, lineStart, end, linesPassed);
    if (file.dataExhausted && lineStart < file.filled) {
        ++linesPassed;  // the last line, without a line end
        lineStart = file.filled;
    }
    file.position = lineStart;
    return false;
}

}  // namespace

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
        // The lines passed come back before the next read, as they would line by line:
        // should that read fail, what was shown of them has been shown.
        if (found || !hasByte(file) || linesPassed > 0) return 0;
    }
    // A line that runs past the buffer's end is read whole and tested as a Text.
    code = readTextLine(file, line);
    if (code != 0) return code;
    found = lineHolds(line, upperText);
    if (!found) ++linesPassed;
    return 0;
}
