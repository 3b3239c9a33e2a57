// The search's look through the catalogue on a 386, where every instruction counts. A table
// of 64 KB, one entry for every pair of bytes, tells at one look what a word of the buffer
// holds: a CR, a Ctrl-Z, or two side by side of three characters of the text. As the text's
// three characters stand at an even or an odd offset, one of their two pairs fills a word, so
// looking at every other byte pair finds every place; and a pair of characters stands far more
// seldom than a character alone. A text of one or two characters is looked for by its pair's
// first byte instead. One pass of words stands so for the four passes of string instructions
// (the mark, the CRs, the capital and the small letter) it would take otherwise. The table
// lives in memory of its own, taken from DOS at the first search and given back before a
// program is started; without that memory the string instructions do the work.
#include "platform/dos/buffer_look.h"

#include <stdint.h>

#include "platform/look_in_passes.h"
#include "platform/platform.h"

namespace platform {

namespace {

constexpr uint8_t carriageReturn = 0x0D;
constexpr uint8_t endOfFileMark = 0x1A;

// What a byte is to the look, as the low bits of the entry of a word whose first byte it is
// and, shifted by three, of a word whose second byte it is; and what the word is as a whole.
constexpr uint8_t isLineEnd = 1, isMark = 2, isFirst = 4;
constexpr uint8_t secondShift = 3, byteBits = 7;
constexpr uint8_t runStart = 0x40;   // the run's first two characters
constexpr uint8_t runMiddle = 0x80;  // its last two

uint16_t tableSegment = 0;  // 0 while the program holds no table
bool tableMade = false;
// What the table was made for: the run, or the pair's first byte.
struct TableKey {
    bool hasRun;
    uint8_t bytes[3], folds[3];
};
TableKey tableKey;

TableKey keyOf(const PlaceBytes& bytes) {
    if (bytes.hasRun)
        return {true,
                {bytes.run[0], bytes.run[1], bytes.run[2]},
                {bytes.runFolds[0], bytes.runFolds[1], bytes.runFolds[2]}};
    return {false, {bytes.pair.first, 0, 0}, {bytes.pair.firstFold, 0, 0}};
}

bool takeTableMemory() {
    InterruptRegisters registers = {};
    registers.ax = 0x4800;
    registers.bx = 0x1000;  // 64 KB in paragraphs
    callInterrupt(0x21, registers);
    if ((registers.flags & carryFlag) != 0) return false;
    tableSegment = registers.ax;
    tableMade = false;
    return true;
}

void markEntry(uint16_t word, uint8_t what) {
    asm volatile("pushw %%fs\n\tmovw %w0, %%fs\n\torb %b2, %%fs:(%%bx)\n\tpopw %%fs"
                 :
                 : "r"(tableSegment), "b"(word), "q"(what)
                 : "memory");
}

void markByte(uint8_t byte, uint8_t what) {
    for (uint16_t other = 0; other < 256; ++other) {
        markEntry(static_cast<uint16_t>(byte | other << 8), what);
        markEntry(static_cast<uint16_t>(other | byte << 8), static_cast<uint8_t>(what << secondShift));
    }
}

// A character as the bytes it may stand as: itself, and for a letter its capital too.
uint8_t casesOf(uint8_t folded, uint8_t fold, uint8_t cases[2]) {
    cases[0] = folded;
    cases[1] = static_cast<uint8_t>(folded & ~fold);
    return fold != 0 ? 2 : 1;
}

void markPairWords(uint8_t first, uint8_t firstFold, uint8_t second, uint8_t secondFold, uint8_t what) {
    uint8_t firsts[2], seconds[2];
    const uint8_t firstCount = casesOf(first, firstFold, firsts), secondCount = casesOf(second, secondFold, seconds);
    for (uint8_t i = 0; i < firstCount; ++i)
        for (uint8_t j = 0; j < secondCount; ++j) markEntry(static_cast<uint16_t>(firsts[i] | seconds[j] << 8), what);
}

bool sameKey(const TableKey& a, const TableKey& b) {
    if (a.hasRun != b.hasRun) return false;
    for (uint8_t i = 0; i < 3; ++i)
        if (a.bytes[i] != b.bytes[i] || a.folds[i] != b.folds[i]) return false;
    return true;
}

void makeTable(const PlaceBytes& bytes) {
    asm volatile(
        "pushw %%es\n\tmovw %w0, %%es\n\txorw %%di, %%di\n\tmovw $0x8000, %%cx\n\txorw %%ax, %%ax\n\t"
        "rep stosw\n\tpopw %%es"
        :
        : "r"(tableSegment)
        : "ax", "cx", "di", "memory");
    markByte(carriageReturn, isLineEnd);
    markByte(endOfFileMark, isMark);
    if (bytes.hasRun) {
        markPairWords(bytes.run[0], bytes.runFolds[0], bytes.run[1], bytes.runFolds[1], runStart);
        markPairWords(bytes.run[1], bytes.runFolds[1], bytes.run[2], bytes.runFolds[2], runMiddle);
    } else {
        uint8_t firsts[2];
        const uint8_t count = casesOf(bytes.pair.first, bytes.pair.firstFold, firsts);
        for (uint8_t i = 0; i < count; ++i) markByte(firsts[i], isFirst);
    }
    tableKey = keyOf(bytes);
    tableMade = true;
}

bool tableFor(const PlaceBytes& bytes) {
    if (tableSegment == 0 && !takeTableMemory()) return false;
    if (!tableMade || !sameKey(keyOf(bytes), tableKey)) makeTable(bytes);
    return true;
}

bool holds(uint8_t byte, uint8_t folded, uint8_t fold) { return (byte | fold) == folded; }

// The bytes at which a look may stop for a place, by the offsets of the places' first byte
// that the look stops at, from `from` on.
struct StopRange {
    uint16_t from, to;
    bool has(uint16_t offset) const { return offset >= from && offset < to; }
};

StopRange stopRange(uint16_t from, uint16_t placeFrom, uint16_t placeTo, uint16_t offset) {
    if (placeFrom >= placeTo) return {0, 0};
    const uint16_t first = static_cast<uint16_t>(placeFrom + offset);
    return {first > from ? first : from, static_cast<uint16_t>(placeTo + offset)};
}

// What the byte at offset is to the look, by its bits of the entry; true where it stops.
bool stopsAtByte(BufferLook& look, const uint8_t* buffer, uint16_t offset, uint8_t what, const PlaceBytes& bytes,
                 const StopRange& range) {
    if ((what & isMark) != 0) {
        look.stop = look.markFreeTo = offset;
        look.endMark = true;
        return true;
    }
    const BytePair& pair = bytes.pair;
    const uint16_t place = static_cast<uint16_t>(offset - bytes.pairOffset);
    if ((what & isFirst) != 0 && range.has(offset) &&
        holds(buffer[offset + pair.distance], pair.second, pair.secondFold) && holdsText(buffer + place, bytes)) {
        look.stop = look.markFreeTo = offset;
        look.place = place;
        return true;
    }
    if ((what & isLineEnd) != 0) {
        ++look.lineEnds;
        look.lastLineEnd = offset;
    }
    return false;
}

// Whether the run starts at start and the whole text stands there; if so, the look stops.
bool stopsAtRunFrom(BufferLook& look, const uint8_t* buffer, uint16_t start, const PlaceBytes& bytes,
                    const StopRange& range) {
    const uint16_t place = static_cast<uint16_t>(start - bytes.runOffset);
    if (!range.has(start) || !holdsText(buffer + place, bytes)) return false;
    look.stop = look.markFreeTo = start;
    look.place = place;
    return true;
}

// A word of the run's characters: the run may start at the byte before it or at it, the first
// where the text stands being the stop.
bool stopsAtRun(BufferLook& look, const uint8_t* buffer, uint16_t word, uint8_t entry, const PlaceBytes& bytes,
                const StopRange& range) {
    if ((entry & runMiddle) != 0 && word > 0 &&
        stopsAtRunFrom(look, buffer, static_cast<uint16_t>(word - 1), bytes, range))
        return true;
    return (entry & runStart) != 0 && stopsAtRunFrom(look, buffer, word, bytes, range);
}

// Every byte is looked at once whatever the caller knows of the marks: knowing saves nothing.
// Four words are tested by one jump, sixteen a round; the words of a group that has an entry
// are gone through again one at a time. The loop goes on by itself past a word with one line
// end, and past a word of the run's characters where the run's third does not stand; every
// other word with an entry is looked at here. A place whose bytes stand before the
// range or behind it is one of those: its bytes may be outside the buffer, and reading them
// there does no harm.
BufferLook lookByTable(const uint8_t* buffer, uint16_t from, uint16_t to, const PlaceBytes& bytes,
                       const StopRange& range) {
    BufferLook look{to, false, 0, 0, 0, to};
    const uint8_t* at = buffer + from;
    const uint8_t* const wordsEnd = at + ((to - from) & ~1u);
    const uint8_t* lastLineEnd = nullptr;
    // In memory: the loop has every register busy.
    const uint16_t segment = tableSegment;
    const uint8_t first = bytes.run[0], firstFold = bytes.runFolds[0], third = bytes.run[2],
                  thirdFold = bytes.runFolds[2];
    while (at < wordsEnd) {
        uint32_t words = static_cast<uint16_t>(wordsEnd - at) / 2;
        uint8_t entry;
        asm volatile(
            R"(
            pushw %%fs
            movw %[segment], %%fs
        round%=:
            cmpw $16, %%cx
            jb oneAtATime%=
            movw (%%si), %%bx
            movb %%fs:(%%bx), %%al
            movw 2(%%si), %%bx
            orb %%fs:(%%bx), %%al
            movw 4(%%si), %%bx
            orb %%fs:(%%bx), %%al
            movw 6(%%si), %%bx
            orb %%fs:(%%bx), %%al
            jnz oneAtATime%=
            movw 8(%%si), %%bx
            movb %%fs:(%%bx), %%al
            movw 10(%%si), %%bx
            orb %%fs:(%%bx), %%al
            movw 12(%%si), %%bx
            orb %%fs:(%%bx), %%al
            movw 14(%%si), %%bx
            orb %%fs:(%%bx), %%al
            jnz group1%=
            movw 16(%%si), %%bx
            movb %%fs:(%%bx), %%al
            movw 18(%%si), %%bx
            orb %%fs:(%%bx), %%al
            movw 20(%%si), %%bx
            orb %%fs:(%%bx), %%al
            movw 22(%%si), %%bx
            orb %%fs:(%%bx), %%al
            jnz group2%=
            movw 24(%%si), %%bx
            movb %%fs:(%%bx), %%al
            movw 26(%%si), %%bx
            orb %%fs:(%%bx), %%al
            movw 28(%%si), %%bx
            orb %%fs:(%%bx), %%al
            movw 30(%%si), %%bx
            orb %%fs:(%%bx), %%al
            jnz group3%=
            addw $32, %%si
            subw $16, %%cx
            jmp round%=
        group3%=:
            addw $8, %%si
            subw $4, %%cx
        group2%=:
            addw $8, %%si
            subw $4, %%cx
        group1%=:
            addw $8, %%si
            subw $4, %%cx
        oneAtATime%=:
            jcxz none%=
        nextWord%=:
            movw (%%si), %%bx
            addw $2, %%si
            cmpb $0, %%fs:(%%bx)
            loope nextWord%=
            jz none%=
            movb %%fs:(%%bx), %%al
            cmpb %[lowEnd], %%al
            je lowEnd%=
            cmpb %[highEnd], %%al
            je highEnd%=
            testb %[bytes], %%al
            jnz leave%=
            movb %%al, %%ah
            testb %[runMiddle], %%ah
            jz runStart%=
            movb -3(%%si), %%al
            orb %[firstFold], %%al
            cmpb %[first], %%al
            je run%=
        runStart%=:
            testb %[runStart], %%ah
            jz goOn%=
            movb (%%si), %%al
            orb %[thirdFold], %%al
            cmpb %[third], %%al
            jne goOn%=
        run%=:
            movb %%ah, %%al
            jmp leave%=
        highEnd%=:
            incw %%dx
            leaw -1(%%si), %%di
            jmp goOn%=
        lowEnd%=:
            incw %%dx
            leaw -2(%%si), %%di
        goOn%=:
            testw %%cx, %%cx
            jnz round%=
        none%=:
            xorb %%al, %%al
        leave%=:
            popw %%fs
            )"
            : "+S"(at), "+c"(words), "=&a"(entry), "+d"(look.lineEnds), "+D"(lastLineEnd)
            : [segment] "m"(segment), [lowEnd] "i"(isLineEnd), [highEnd] "i"(isLineEnd << secondShift),
              [bytes] "i"(byteBits | byteBits << secondShift), [runStart] "i"(runStart), [runMiddle] "i"(runMiddle),
              [first] "m"(first), [firstFold] "m"(firstFold), [third] "m"(third), [thirdFold] "m"(thirdFold)
            : "bx", "memory", "cc");
        if (entry == 0) break;
        if (lastLineEnd != nullptr) look.lastLineEnd = static_cast<uint16_t>(lastLineEnd - buffer);
        const uint16_t word = static_cast<uint16_t>(at - 2 - buffer);
        if ((entry & (runStart | runMiddle)) != 0 && stopsAtRun(look, buffer, word, entry, bytes, range)) return look;
        if (stopsAtByte(look, buffer, word, entry & byteBits, bytes, range)) return look;
        if (stopsAtByte(look, buffer, static_cast<uint16_t>(word + 1), (entry >> secondShift) & byteBits, bytes, range))
            return look;
        if (look.lineEnds > 0) lastLineEnd = buffer + look.lastLineEnd;
    }
    if (lastLineEnd != nullptr) look.lastLineEnd = static_cast<uint16_t>(lastLineEnd - buffer);
    if (((to - from) & 1) != 0) {
        const uint16_t last = static_cast<uint16_t>(to - 1);
        stopsAtByte(look, buffer, last, peekByte(tableSegment, buffer[last]) & byteBits, bytes, range);
    }
    return look;
}

// The first of the count places from start that holds value with the second byte of the
// pair at its distance; count when none. Only where the string instruction stops is the
// second byte looked at.
uint16_t findPairOf(const uint8_t* start, uint16_t count, uint8_t value, const BytePair& pair) {
    const uint8_t* at = start;
    uint32_t left = count;
    while (left != 0) {
        bool stopped;
        asm("repne scasb" : "+D"(at), "+c"(left), "=@ccz"(stopped) : "a"(value) : "memory");
        if (!stopped) break;
        // The instruction stops one past the byte it found.
        if (holds(at[pair.distance - 1], pair.second, pair.secondFold)) return static_cast<uint16_t>(at - 1 - start);
    }
    return count;
}

// A letter is looked for as each of its two bytes, a stretch at a time: the capital only up
// to where the small letter stands. The stretches start short and double, so that each
// string instruction runs long, and a search that goes on behind a place found covers again
// no more than twice the way to the next place.
uint16_t findBytePair(const uint8_t* start, uint16_t count, const BytePair& pair) {
    if (pair.firstFold == 0) return findPairOf(start, count, pair.first, pair);
    const uint8_t capital = static_cast<uint8_t>(pair.first & ~pair.firstFold);
    uint16_t stretch = 128;
    for (uint16_t from = 0; from < count;) {
        const uint16_t places = count - from < stretch ? static_cast<uint16_t>(count - from) : stretch;
        uint16_t found = findPairOf(start + from, places, pair.first, pair);
        found = findPairOf(start + from, found, capital, pair);
        if (found < places) return static_cast<uint16_t>(from + found);
        from = static_cast<uint16_t>(from + places);
        if (stretch < 0x8000) stretch = static_cast<uint16_t>(stretch * 2);
    }
    return count;
}

// The line ends from `from` up to the stop, counted by the string instruction, which stops
// only at them.
void countLineEnds(BufferLook& look, const uint8_t* buffer, uint16_t from) {
    const uint8_t* at = buffer + from;
    uint32_t left = static_cast<uint16_t>(look.stop - from);
    while (left != 0) {
        bool stopped;
        asm("repne scasb" : "+D"(at), "+c"(left), "=@ccz"(stopped) : "a"(carriageReturn) : "memory");
        if (!stopped) break;
        ++look.lineEnds;
        look.lastLineEnd = static_cast<uint16_t>(at - 1 - buffer);
    }
}

}  // namespace

BufferLook lookThrough(const uint8_t* buffer, ByteCount from, ByteCount to, ByteCount markFrom, const PlaceBytes& bytes,
                       ByteCount placeFrom, ByteCount placeTo) {
    if (!tableFor(bytes))
        return lookInPasses(buffer, from, to, markFrom, bytes, placeFrom, placeTo, findBytePair, countLineEnds);
    const uint16_t offset = bytes.hasRun ? bytes.runOffset : bytes.pairOffset;
    return lookByTable(buffer, from, to, bytes, stopRange(from, placeFrom, placeTo, offset));
}

}  // namespace platform

void releaseLookTable() {
    if (platform::tableSegment == 0) return;
    platform::InterruptRegisters registers = {};
    registers.ax = 0x4900;
    registers.es = platform::tableSegment;
    platform::callInterrupt(0x21, registers);
    platform::tableSegment = 0;
}
