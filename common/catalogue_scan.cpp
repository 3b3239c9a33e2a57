#include "common/catalogue_scan.h"

#include "platform/platform.h"

using platform::ByteCount;

namespace {

// The bytes of the catalogue that tell which of a text's bytes are rare: enough for a few
// dozen lines, few enough to cost nothing beside the scan (a quarter of a small buffer).
constexpr ByteCount sampleSize = textFileBufferSize / 4 < 2048 ? textFileBufferSize / 4 : 2048;

// A place looked at in vain costs a scan as much as some hundred bytes of its dearer way
// that looks at none: past one such place in that many bytes of the catalogue so far, and
// past a few dozen of them, the sample has misled it.
constexpr uint32_t bytesForAMiss = 100, fewMisses = 64;

// A letter is looked for as its small letter with the bit that tells the cases (20h) set in
// the byte, every other character as itself.
uint8_t foldOf(char upper) { return upper >= 'A' && upper <= 'Z' ? 0x20 : 0; }

// How many places of the sample hold the count bytes of the text from `offset` on.
uint16_t placesHolding(const ScanText& text, uint16_t offset, uint16_t count, const uint8_t* sample, ByteCount size) {
    uint16_t places = 0;
    for (ByteCount at = 0; at + count <= size; ++at) {
        uint16_t i = 0;
        while (i < count && (sample[at + i] | text.folds[offset + i]) == text.folded[offset + i]) ++i;
        if (i == count) ++places;
    }
    return places;
}

// The offset of the bytes of the text, `count` side by side, that the sample holds least
// often, and how often. The sample is gone through once for every 30 offsets: a byte's bits
// tell which of the text's next 32 bytes it may stand for, and the count bytes stand where
// each one's bit stands at its distance.
uint16_t leastHeld(const ScanText& text, uint16_t count, const uint8_t* sample, ByteCount size, uint16_t& fewest) {
    constexpr uint16_t offsetsAPass = 30;
    uint16_t chosen = 0;
    fewest = 0xFFFF;
    for (uint16_t first = 0; first + count <= text.length; first = static_cast<uint16_t>(first + offsetsAPass)) {
        uint32_t bitsOf[256] = {};
        for (uint16_t i = 0; i < 32 && first + i < text.length; ++i) {
            const uint8_t folded = text.folded[first + i];
            bitsOf[folded] |= uint32_t{1} << i;
            bitsOf[folded & ~text.folds[first + i]] |= uint32_t{1} << i;
        }
        const uint16_t offsets = text.length - count + 1 - first < offsetsAPass
                                     ? static_cast<uint16_t>(text.length - count + 1 - first)
                                     : offsetsAPass;
        uint16_t places[offsetsAPass] = {};
        for (ByteCount at = 0; at + count <= size; ++at) {
            uint32_t held = bitsOf[sample[at]] & ((uint32_t{1} << offsets) - 1);
            for (uint16_t i = 1; i < count && held != 0; ++i) held &= bitsOf[sample[at + i]] >> i;
            for (uint16_t offset = 0; held != 0; ++offset, held >>= 1) places[offset] += held & 1;
        }
        for (uint16_t offset = 0; offset < offsets; ++offset)
            if (places[offset] < fewest) {
                fewest = places[offset];
                chosen = static_cast<uint16_t>(first + offset);
            }
    }
    return chosen;
}

void chooseFromSample(ScanText& text, const uint8_t* sample, ByteCount size) {
    const uint16_t runLength = text.length < 3 ? text.length : 3;
    text.runOffset = leastHeld(text, runLength, sample, size, text.runPlaces);
    uint16_t histogram[256] = {};
    for (ByteCount at = 0; at < size; ++at) ++histogram[sample[at]];
    text.rarestPlaces = 0xFFFF;
    for (uint16_t at = 0; at < text.length; ++at) {
        uint16_t places = histogram[text.folded[at]];
        if (text.folds[at] != 0) places = static_cast<uint16_t>(places + histogram[text.folded[at] & ~text.folds[at]]);
        if (places < text.rarestPlaces) {
            text.rarestPlaces = places;
            text.rarest = at;
        }
    }
    // The next rarest is the byte that stands least often at its distance from the rarest,
    // counted in one pass, at the places of the rarest only.
    uint16_t withRarest[255] = {};
    for (ByteCount at = 0; at < size; ++at) {
        if ((sample[at] | text.folds[text.rarest]) != text.folded[text.rarest]) continue;
        for (uint16_t other = 0; other < text.length; ++other) {
            const int32_t there = static_cast<int32_t>(at) + other - text.rarest;
            if (there >= 0 && there < static_cast<int32_t>(size) &&
                (sample[there] | text.folds[other]) == text.folded[other])
                ++withRarest[other];
        }
    }
    text.nextRarest = text.rarest;
    text.pairPlaces = text.rarestPlaces;
    for (uint16_t at = 0; at < text.length; ++at) {
        if (at == text.rarest) continue;
        if (text.nextRarest == text.rarest || withRarest[at] < text.pairPlaces) {
            text.pairPlaces = withRarest[at];
            text.nextRarest = at;
        }
    }
    text.sampleSize = static_cast<uint16_t>(size);
    text.runPairPlaces = 0;
    if (runLength == 3)
        text.runPairPlaces =
            static_cast<uint16_t>(placesHolding(text, text.runOffset, 2, sample, size) +
                                  placesHolding(text, static_cast<uint16_t>(text.runOffset + 1), 2, sample, size));
}

bool lineHolds(const Text& line, const SoughtText& text) {
    const uint16_t length = text.scan.length;
    if (length == 0) return true;
    if (line.length < length || text.onNoLine) return false;
    const uint16_t starts = static_cast<uint16_t>(line.length - length + 1);
    return scanBuffer(reinterpret_cast<const uint8_t*>(line.chars), 0, line.length, starts, text.scan).stop <
           line.length;
}

// Counts the lines that the scan's line ends end and moves lineStart behind the last of them.
void passLines(const TextFile& file, const BufferScan& scan, ByteCount& lineStart, ByteCount& linesPassed) {
    if (scan.lineEnds == 0) return;
    linesPassed = static_cast<ByteCount>(linesPassed + scan.lineEnds);
    lineStart = behindLineEnd(file, static_cast<ByteCount>(scan.lastLineEnd + 1));
}

// Scans the buffer as it stands, line ends and all, from the current line on; only where the
// text stands is its line made out: it counts when it lies within the line's first 255
// characters (a line holds no CR, and the LF after a line's CR is no character of a line).
// True at the first line that holds it, with the file behind that line. Otherwise the file
// stands at the first line not tested, and the lines before it are counted: all that the
// buffer holds whole (the last line of the data too), or those before a line that holds the
// text but goes on in the next read.
bool findInBuffer(TextFile& file, SoughtText& text, ByteCount& linesPassed, Text& line) {
    const uint16_t length = text.scan.length;
    const ByteCount startsEnd =
        text.onNoLine || file.filled < length ? 0 : static_cast<ByteCount>(file.filled - length + 1);
    // A CR at the very end waits for the next read: a LF may follow it.
    ByteCount scanEnd = file.filled;
    if (!file.dataExhausted && file.buffer[scanEnd - 1] == carriageReturn) --scanEnd;
    ByteCount lineStart = file.position;
    for (ByteCount next = lineStart; next < scanEnd;) {
        const BufferScan scan = scanBuffer(file.buffer, next, scanEnd, startsEnd, text.scan);
        text.bytesScanned += static_cast<ByteCount>(scan.stop - next);
        text.misses += scan.misses;
        if (text.misses > fewMisses && text.misses > text.bytesScanned / bytesForAMiss) text.scan.sampleMisled = true;
        if (file.markFree >= next && scan.stop > file.markFree) file.markFree = scan.stop;
        if (scan.endOfFileMarker) {
            file.filled = scan.stop;
            file.markFree = file.filled;
            file.dataExhausted = true;
        }
        passLines(file, scan, lineStart, linesPassed);
        if (scan.endOfFileMarker || scan.stop == scanEnd) break;
        const ByteCount start = scan.stop;
        next = static_cast<ByteCount>(start + 1);
        if (start < lineStart || start + length - lineStart > Text::capacity) continue;
        const void* end =
            __builtin_memchr(file.buffer + start, carriageReturn, static_cast<ByteCount>(file.filled - start));
        ByteCount lineEnd = end ? static_cast<ByteCount>(static_cast<const uint8_t*>(end) - file.buffer) : file.filled;
        endDataAtMarker(file, lineEnd);
        if (lineEnd > file.filled) lineEnd = file.filled;
        const ByteCount after =
            lineEnd < file.filled ? behindLineEnd(file, static_cast<ByteCount>(lineEnd + 1)) : lineEnd;
        if (after == file.filled && !file.dataExhausted) {
            file.position = lineStart;  // the line, or its LF, goes on in the next read
            return false;
        }
        const uint16_t kept =
            lineEnd - lineStart > Text::capacity ? Text::capacity : static_cast<uint16_t>(lineEnd - lineStart);
        line.clear();
        line.appendBytes(reinterpret_cast<const char*>(file.buffer) + lineStart, kept);
        file.position = after;
        return true;
    }
    if (file.dataExhausted && lineStart < file.filled) {
        ++linesPassed;  // the last line, without a line end
        lineStart = file.filled;
    }
    file.position = lineStart;
    return false;
}

}  // namespace

SoughtText soughtTextOf(const Text& upperText) {
    SoughtText text = {};
    text.scan.length = upperText.length;
    for (uint16_t i = 0; i < upperText.length; ++i) {
        text.scan.folds[i] = foldOf(upperText.chars[i]);
        text.scan.folded[i] = static_cast<uint8_t>(static_cast<uint8_t>(upperText.chars[i]) | text.scan.folds[i]);
    }
    text.onNoLine = __builtin_memchr(upperText.chars, carriageReturn, upperText.length) != nullptr ||
                    __builtin_memchr(upperText.chars, endOfFileMarker, upperText.length) != nullptr;
    return text;
}

uint16_t findLineHolding(TextFile& file, SoughtText& text, ByteCount& linesPassed, Text& line, bool& found) {
    linesPassed = 0;
    found = false;
    uint16_t code = refill(file);
    if (code != 0 || file.position >= file.filled) return code;
    if (!text.chosen) {
        const ByteCount left = static_cast<ByteCount>(file.filled - file.position);
        chooseFromSample(text.scan, file.buffer + file.position, left < sampleSize ? left : sampleSize);
        text.chosen = true;
    }
    if (text.scan.length > 0) {
        found = findInBuffer(file, text, linesPassed, line);
        // The lines passed come back before the next read, as they would line by line:
        // should that read fail, what was shown of them has been shown.
        if (found || file.position >= file.filled || linesPassed > 0) return 0;
    }
    // A line that runs past the buffer's end is read whole and tested as a Text.
    code = readTextLine(file, line);
    if (code != 0) return code;
    found = lineHolds(line, text);
    if (!found) ++linesPassed;
    return 0;
}
