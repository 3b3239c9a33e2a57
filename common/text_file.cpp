#include "common/text_file.h"

#include "platform/platform.h"

namespace {

constexpr uint8_t carriageReturn = 0x0D;
constexpr uint8_t lineFeed = 0x0A;
constexpr uint8_t endOfFileMark = 0x1A;

using platform::ByteCount;

// Makes at least one unread byte available unless the data is exhausted.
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

// A Ctrl-Z ends the data: nothing behind it is ever read. The bytes of a read are looked at
// for one as they are first needed, up to upTo, so that the search, which looks for it on its
// own way through them, does not go through them twice.
void endDataAtMark(TextFile& file, ByteCount upTo) {
    if (upTo <= file.markFree) return;
    // The core includes no library header; the builtin is the compiler's memchr, inlined or
    // called from the C library (on DOS from the program's own memory routines).
    const void* mark =
        __builtin_memchr(file.buffer + file.markFree, endOfFileMark, static_cast<ByteCount>(upTo - file.markFree));
    if (mark == nullptr) {
        file.markFree = upTo;
        return;
    }
    file.filled = static_cast<ByteCount>(static_cast<const uint8_t*>(mark) - file.buffer);
    file.markFree = file.filled;
    file.dataExhausted = true;
}

bool hasByte(const TextFile& file) { return file.position < file.filled; }

ByteCount offsetIn(const TextFile& file, const void* at) {
    return static_cast<ByteCount>(static_cast<const uint8_t*>(at) - file.buffer);
}

// The offset of the first byte of that value in the buffer from start on; the end of the
// data when there is none.
ByteCount nextByte(const TextFile& file, ByteCount start, uint8_t value) {
    const void* found = __builtin_memchr(file.buffer + start, value, static_cast<ByteCount>(file.filled - start));
    return found ? offsetIn(file, found) : file.filled;
}

// How many thousandths of a catalogue's bytes a character makes up, roughly (letters in either
// case; from the collection's catalogue): the text's rarest characters are the ones looked for
// in the buffer, so that the places that hold them are few whatever the text.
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

// A letter is looked for as its small letter with the bit that tells the cases (20h) set in
// the byte, every other character as itself.
uint8_t foldOf(char upper) { return upper >= 'A' && upper <= 'Z' ? 0x20 : 0; }

uint8_t foldedByte(char upper) { return static_cast<uint8_t>(static_cast<uint8_t>(upper) | foldOf(upper)); }

// The text's rarest character and a second one (the one character twice for a text of one):
// the rarer of its neighbours unless a character further away is less than half as common,
// as two characters side by side stand together far more seldom than two apart ("DO" of
// "DOME" 21 times in the demo's catalogue, "D?M" 1,191 times). And the three characters side
// by side whose two pairs are likely the rarest, by the products of their shares.
platform::PlaceBytes placeBytesOf(const Text& upperText) {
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
    platform::PlaceBytes bytes = {};
    bytes.length = upperText.length;
    for (uint16_t i = 0; i < upperText.length; ++i) {
        bytes.text[i] = foldedByte(upperText.chars[i]);
        bytes.textFolds[i] = foldOf(upperText.chars[i]);
    }
    bytes.pair = {foldedByte(first), foldOf(first), foldedByte(second), foldOf(second),
                  static_cast<int16_t>(next - rarest)};
    bytes.pairOffset = rarest;
    bytes.hasRun = upperText.length >= 3;
    uint32_t rarestRun = 0;
    for (uint16_t at = 0; bytes.hasRun && at + 3 <= upperText.length; ++at) {
        const uint32_t run = static_cast<uint32_t>(share(at)) * share(at + 1) + share(at + 1) * share(at + 2);
        if (at > 0 && run >= rarestRun) continue;
        rarestRun = run;
        bytes.runOffset = at;
    }
    for (uint16_t i = 0; bytes.hasRun && i < 3; ++i) {
        bytes.run[i] = foldedByte(upperText.chars[bytes.runOffset + i]);
        bytes.runFolds[i] = foldOf(upperText.chars[bytes.runOffset + i]);
    }
    return bytes;
}

// The platform looks for the text as in the buffer (a line holds no line end and no Ctrl-Z,
// so only a place of the text stops the look).
bool lineHolds(const Text& line, const SoughtText& text) {
    const uint16_t length = text.bytes.length;
    if (length == 0) return true;
    if (line.length < length || text.onNoLine) return false;
    const uint16_t places = static_cast<uint16_t>(line.length - length + 1);
    return platform::lookThrough(reinterpret_cast<const uint8_t*>(line.chars), 0, line.length, line.length, text.bytes,
                                 0, places)
               .stop < line.length;
}

// The line ends passed from a line's start on: how many, and the offset of the last.
struct PassedLineEnds {
    ByteCount count = 0;
    ByteCount last = 0;
};

// Counts the lines that those line ends end and moves lineStart behind the last of them and
// the LF after its CR. The byte behind that CR must be in the buffer, or the data exhausted.
void passLines(const TextFile& file, ByteCount& lineStart, PassedLineEnds& ends, ByteCount& linesPassed) {
    if (ends.count == 0) return;
    linesPassed = static_cast<ByteCount>(linesPassed + ends.count);
    lineStart = static_cast<ByteCount>(ends.last + 1);
    if (lineStart < file.filled && file.buffer[lineStart] == lineFeed) ++lineStart;
    ends.count = 0;
}

// Looks for the text in the buffer as it stands, line ends and all, from the current line
// on; only where it stands is its line made out: it counts when it lies within the line's
// first 255 characters (a line holds no CR, and the LF after a line's CR is no character of
// a line). True at the first line that holds it, with the file behind that line. Otherwise
// the file stands at the first line not tested, and the lines before it are counted: all
// that the buffer holds whole (the last line of the data too), or those before a line that
// holds the text but goes on in the next read.
bool findInBuffer(TextFile& file, const SoughtText& text, ByteCount& linesPassed, Text& line) {
    const char* const chars = reinterpret_cast<const char*>(file.buffer);
    const uint16_t length = text.bytes.length;
    const ByteCount placesEnd =
        text.onNoLine || file.filled < length ? 0 : static_cast<ByteCount>(file.filled - length + 1);
    // A CR at the very end waits for the next read: a LF may follow it.
    ByteCount lookEnd = file.filled;
    if (!file.dataExhausted && file.buffer[lookEnd - 1] == carriageReturn) --lookEnd;
    ByteCount lineStart = file.position;
    PassedLineEnds ends;
    for (ByteCount next = lineStart; next < lookEnd;) {
        const platform::BufferLook look =
            platform::lookThrough(file.buffer, next, lookEnd, file.markFree, text.bytes, lineStart, placesEnd);
        if (look.lineEnds > 0) {
            ends.count = static_cast<ByteCount>(ends.count + look.lineEnds);
            ends.last = look.lastLineEnd;
        }
        if (look.markFreeTo > file.markFree) file.markFree = look.markFreeTo;
        if (look.endMark) {
            file.filled = look.stop;
            file.markFree = file.filled;
            file.dataExhausted = true;
        }
        if (look.endMark || look.stop == lookEnd) break;
        const ByteCount place = look.place;
        next = static_cast<ByteCount>(look.stop + 1);
        passLines(file, lineStart, ends, linesPassed);
        if (place < lineStart || place + length - lineStart > Text::capacity) continue;
        ByteCount lineEnd = nextByte(file, place, carriageReturn);
        endDataAtMark(file, lineEnd);
        if (lineEnd > file.filled) lineEnd = file.filled;
        ByteCount after = lineEnd;
        if (lineEnd < file.filled) {
            after = static_cast<ByteCount>(lineEnd + 1);
            if (after < file.filled && file.buffer[after] == lineFeed) ++after;
        }
        if (after == file.filled && !file.dataExhausted) {
            file.position = lineStart;  // the line, or its LF, goes on in the next read
            return false;
        }
        const uint16_t kept =
            lineEnd - lineStart > Text::capacity ? Text::capacity : static_cast<uint16_t>(lineEnd - lineStart);
        line.clear();
        line.appendBytes(chars + lineStart, kept);
        file.position = after;
        return true;
    }
    passLines(file, lineStart, ends, linesPassed);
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
    if (hasByte(file)) endDataAtMark(file, static_cast<ByteCount>(file.position + 1));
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
        endDataAtMark(file, runEnd);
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
        if (hasByte(file) && file.buffer[file.position] == lineFeed) ++file.position;
        return 0;
    }
}

SoughtText soughtTextOf(const Text& upperText) {
    SoughtText text;
    text.bytes = placeBytesOf(upperText);
    text.onNoLine = __builtin_memchr(upperText.chars, carriageReturn, upperText.length) != nullptr ||
                    __builtin_memchr(upperText.chars, endOfFileMark, upperText.length) != nullptr;
    return text;
}

uint16_t findLineHolding(TextFile& file, const SoughtText& text, ByteCount& linesPassed, Text& line, bool& found) {
    linesPassed = 0;
    found = false;
    uint16_t code = refill(file);
    if (code != 0 || !hasByte(file)) return code;
    if (text.bytes.length > 0) {
        found = findInBuffer(file, text, linesPassed, line);
        // The lines passed come back before the next read, as they would line by line:
        // should that read fail, what was shown of them has been shown.
        if (found || !hasByte(file) || linesPassed > 0) return 0;
    }
    // A line that runs past the buffer's end is read whole and tested as a Text.
    code = readTextLine(file, line);
    if (code != 0) return code;
    found = lineHolds(line, text);
    if (!found) ++linesPassed;
    return 0;
}
