// The search's scan of a read buffer on a 386, where every instruction counts. A table of
// 64 KB, one entry for every pair of bytes, tells at one look what a word of the buffer
// holds: a CR, a Ctrl-Z, or two side by side of three characters of the text (the three that
// the catalogue's first bytes hold least together). As the text's three characters stand at an
// even or an odd offset, one of their two pairs fills a word, so looking at every other byte
// pair finds every start; and a pair of characters stands far more seldom than a character
// alone. A text of one or two characters is looked for by its rarest byte instead. The table
// lives in memory of its own, taken from DOS at the first search and given back before a
// program is started; without that memory the string instructions do the work.
#include "common/candidate_scan.h"

#include <stdint.h>

#include "platform/dos/scan_table.h"
#include "platform/platform.h"

using platform::ByteCount;

namespace {

constexpr uint8_t carriageReturn = 0x0D;
constexpr uint8_t endOfFileMarker = 0x1A;

// What a byte is to the scan, as the low bits of the entry of a word whose first byte it is
// and, shifted by three, of a word whose second byte it is; and what the word is as a whole.
constexpr uint8_t isLineEnd = 1, isMarker = 2, isRarest = 4;
constexpr uint8_t secondShift = 3, byteBits = 7;
constexpr uint8_t runStart = 0x40;   // the run's first two characters
constexpr uint8_t runMiddle = 0x80;  // its last two

// The bytes the scan looks for: three side by side (a run) for a text of three or more, the
// rarest byte and the other for a shorter one.
struct Sought {
    bool hasRun;
    uint16_t offset;  // of the run, or of the rarest byte, in the text
    uint8_t bytes[3], folds[3];
    int16_t distance;  // from the rarest byte to the other
};

// The rarest byte, and another of the text (itself in a text of one).
Sought pairOf(const ScanText& text) {
    const uint16_t other = text.rarest + 1 < text.length ? static_cast<uint16_t>(text.rarest + 1)
                           : text.rarest > 0             ? static_cast<uint16_t>(text.rarest - 1)
                                                         : text.rarest;
    Sought sought = {};
    sought.offset = text.rarest;
    sought.bytes[0] = text.folded[text.rarest];
    sought.folds[0] = text.folds[text.rarest];
    sought.bytes[1] = text.folded[other];
    sought.folds[1] = text.folds[other];
    sought.distance = static_cast<int16_t>(other - text.rarest);
    return sought;
}

Sought soughtOf(const ScanText& text) {
    if (text.length < 3) return pairOf(text);
    Sought sought = {};
    sought.hasRun = true;
    sought.offset = text.runOffset;
    for (uint16_t i = 0; i < 3; ++i) {
        sought.bytes[i] = text.folded[sought.offset + i];
        sought.folds[i] = text.folds[sought.offset + i];
    }
    return sought;
}

uint16_t tableSegment = 0;  // 0 while the program holds no table
bool tableMade = false;
Sought tableKey;  // what the table was made for

bool takeTableMemory() {
    platform::InterruptRegisters registers = {};
    registers.ax = 0x4800;
    registers.bx = 0x1000;  // 64 KB in paragraphs
    platform::callInterrupt(0x21, registers);
    if ((registers.flags & platform::carryFlag) != 0) return false;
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

// The table tells only the run, or only the rarest byte.
bool sameKey(const Sought& a, const Sought& b) {
    if (a.hasRun != b.hasRun) return false;
    for (uint8_t i = 0; i < (a.hasRun ? 3 : 1); ++i)
        if (a.bytes[i] != b.bytes[i] || a.folds[i] != b.folds[i]) return false;
    return true;
}

void makeTable(const Sought& sought) {
    asm volatile(
        "pushw %%es\n\tmovw %w0, %%es\n\txorw %%di, %%di\n\tmovw $0x8000, %%cx\n\txorw %%ax, %%ax\n\t"
        "rep stosw\n\tpopw %%es"
        :
        : "r"(tableSegment)
        : "ax", "cx", "di", "memory");
    markByte(carriageReturn, isLineEnd);
    markByte(endOfFileMarker, isMarker);
    if (sought.hasRun) {
        markPairWords(sought.bytes[0], sought.folds[0], sought.bytes[1], sought.folds[1], runStart);
        markPairWords(sought.bytes[1], sought.folds[1], sought.bytes[2], sought.folds[2], runMiddle);
    } else {
        uint8_t firsts[2];
        const uint8_t count = casesOf(sought.bytes[0], sought.folds[0], firsts);
        for (uint8_t i = 0; i < count; ++i) markByte(firsts[i], isRarest);
    }
    tableKey = sought;
    tableMade = true;
}

bool tableFor(const Sought& sought) {
    if (tableSegment == 0 && !takeTableMemory()) return false;
    if (!tableMade || !sameKey(sought, tableKey)) makeTable(sought);
    return true;
}

bool holds(uint8_t byte, uint8_t folded, uint8_t fold) { return (byte | fold) == folded; }

// The offsets at which the scan may stop for a start, by the offset of the sought bytes in
// the text: those of the starts from `from` up to startsEnd.
struct StopRange {
    uint16_t from, to;
    bool has(uint16_t offset) const { return offset >= from && offset < to; }
};

StopRange stopRange(uint16_t from, uint16_t startsEnd, uint16_t offset) {
    if (from >= startsEnd) return {0, 0};
    return {static_cast<uint16_t>(from + offset), static_cast<uint16_t>(startsEnd + offset)};
}

// What the byte at offset is to the scan, by its bits of the entry; true where it stops.
bool stopsAtByte(BufferScan& scan, const uint8_t* buffer, uint16_t offset, uint8_t what, const ScanText& text,
                 const Sought& sought, const StopRange& range) {
    if ((what & isMarker) != 0) {
        scan.stop = offset;
        scan.endOfFileMarker = true;
        return true;
    }
    const uint16_t start = static_cast<uint16_t>(offset - sought.offset);
    if ((what & isRarest) != 0 && range.has(offset) &&
        holds(buffer[offset + sought.distance], sought.bytes[1], sought.folds[1]) && textAt(buffer + start, text)) {
        scan.stop = start;
        return true;
    }
    if ((what & isLineEnd) != 0) {
        ++scan.lineEnds;
        scan.lastLineEnd = offset;
    }
    return false;
}

// Whether the run stands at `at` and the whole text around it; if so, the scan stops.
bool stopsAtRunFrom(BufferScan& scan, const uint8_t* buffer, uint16_t at, const ScanText& text, const Sought& sought,
                    const StopRange& range) {
    const uint16_t start = static_cast<uint16_t>(at - sought.offset);
    if (!range.has(at) || !textAt(buffer + start, text)) return false;
    scan.stop = start;
    return true;
}

// A word of the run's characters: the run may start at the byte before it or at it, the first
// where the text stands being the stop.
bool stopsAtRun(BufferScan& scan, const uint8_t* buffer, uint16_t word, uint8_t entry, const ScanText& text,
                const Sought& sought, const StopRange& range) {
    if ((entry & runMiddle) != 0 && word > 0 &&
        stopsAtRunFrom(scan, buffer, static_cast<uint16_t>(word - 1), text, sought, range))
        return true;
    return (entry & runStart) != 0 && stopsAtRunFrom(scan, buffer, word, text, sought, range);
}

// Four words are tested by one jump, sixteen a round; the words of a group that has an entry
// are gone through again one at a time. The loop goes on by itself past a word with one line
// end, and past a word of the run's characters where the run's third does not stand; every
// other word with an entry is looked at here. A start whose bytes stand before the range or
// behind it is one of those: its bytes may be outside the buffer, and reading them there does
// no harm.
BufferScan scanByTable(const uint8_t* buffer, uint16_t from, uint16_t to, const ScanText& text, const Sought& sought,
                       const StopRange& range) {
    BufferScan scan{to, false, 0, 0};
    const uint8_t* at = buffer + from;
    const uint8_t* const wordsEnd = at + ((to - from) & ~1u);
    const uint8_t* lastLineEnd = nullptr;
    // In memory: the loop has every register busy.
    const uint16_t segment = tableSegment;
    const uint8_t first = sought.bytes[0], firstFold = sought.folds[0], third = sought.bytes[2],
                  thirdFold = sought.folds[2];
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
            : "+S"(at), "+c"(words), "=&a"(entry), "+d"(scan.lineEnds), "+D"(lastLineEnd)
            : [segment] "m"(segment), [lowEnd] "i"(isLineEnd), [highEnd] "i"(isLineEnd << secondShift),
              [bytes] "i"(byteBits | byteBits << secondShift), [runStart] "i"(runStart), [runMiddle] "i"(runMiddle),
              [first] "m"(first), [firstFold] "m"(firstFold), [third] "m"(third), [thirdFold] "m"(thirdFold)
            : "bx", "memory", "cc");
        if (entry == 0) break;
        if (lastLineEnd != nullptr) scan.lastLineEnd = static_cast<uint16_t>(lastLineEnd - buffer);
        const uint16_t word = static_cast<uint16_t>(at - 2 - buffer);
        if ((entry & (runStart | runMiddle)) != 0 && stopsAtRun(scan, buffer, word, entry, text, sought, range))
            return scan;
        if (stopsAtByte(scan, buffer, word, entry & byteBits, text, sought, range)) return scan;
        if (stopsAtByte(scan, buffer, static_cast<uint16_t>(word + 1), (entry >> secondShift) & byteBits, text, sought,
                        range))
            return scan;
        if (scan.lineEnds > 0) lastLineEnd = buffer + scan.lastLineEnd;
    }
    if (lastLineEnd != nullptr) scan.lastLineEnd = static_cast<uint16_t>(lastLineEnd - buffer);
    if (((to - from) & 1) != 0) {
        const uint16_t last = static_cast<uint16_t>(to - 1);
        stopsAtByte(scan, buffer, last, platform::peekByte(tableSegment, buffer[last]) & byteBits, text, sought, range);
    }
    return scan;
}

// The first of the count bytes from start that holds value with the next rarest byte at its
// distance; count when none. Only where the string instruction stops is the other looked at.
uint16_t findPairOf(const uint8_t* start, uint16_t count, uint8_t value, const Sought& sought) {
    const uint8_t* at = start;
    uint32_t left = count;
    while (left != 0) {
        bool stopped;
        asm("repne scasb" : "+D"(at), "+c"(left), "=@ccz"(stopped) : "a"(value) : "memory");
        if (!stopped) break;
        // The instruction stops one past the byte it found.
        if (holds(at[sought.distance - 1], sought.bytes[1], sought.folds[1]))
            return static_cast<uint16_t>(at - 1 - start);
    }
    return count;
}

// A letter is looked for as each of its two bytes, a stretch at a time: the capital only up
// to where the small letter stands. The stretches start short and double, so that each
// string instruction runs long, and a scan that goes on behind a start found covers again no
// more than twice the way to the next.
uint16_t findPair(const uint8_t* start, uint16_t count, const Sought& sought) {
    if (sought.folds[0] == 0) return findPairOf(start, count, sought.bytes[0], sought);
    const uint8_t capital = static_cast<uint8_t>(sought.bytes[0] & ~sought.folds[0]);
    uint16_t stretch = 128;
    for (uint16_t from = 0; from < count;) {
        const uint16_t places = count - from < stretch ? static_cast<uint16_t>(count - from) : stretch;
        uint16_t found = findPairOf(start + from, places, sought.bytes[0], sought);
        found = findPairOf(start + from, found, capital, sought);
        if (found < places) return static_cast<uint16_t>(from + found);
        from = static_cast<uint16_t>(from + places);
        if (stretch < 0x8000) stretch = static_cast<uint16_t>(stretch * 2);
    }
    return count;
}

// Without the table, in passes of the string instructions: the marker first, then the starts
// by the rarest byte and the next rarest, each tested for the whole text, then the line ends
// up to where the scan stops.
BufferScan scanInPasses(const uint8_t* buffer, uint16_t from, uint16_t to, uint16_t startsEnd, const ScanText& text) {
    BufferScan scan{to, false, 0, 0};
    const void* marker = __builtin_memchr(buffer + from, endOfFileMarker, static_cast<uint16_t>(to - from));
    if (marker != nullptr) {
        scan.stop = static_cast<uint16_t>(static_cast<const uint8_t*>(marker) - buffer);
        scan.endOfFileMarker = true;
    }
    const Sought pair = pairOf(text);
    const uint16_t startsTo = startsEnd < scan.stop ? startsEnd : scan.stop;
    const uint16_t rarestTo = static_cast<uint16_t>(startsTo + text.rarest);
    for (uint16_t next = static_cast<uint16_t>(from + text.rarest); from < startsTo && next < rarestTo;) {
        const uint16_t at =
            static_cast<uint16_t>(next + findPair(buffer + next, static_cast<uint16_t>(rarestTo - next), pair));
        if (at == rarestTo) break;
        const uint16_t start = static_cast<uint16_t>(at - text.rarest);
        if (textAt(buffer + start, text)) {
            scan.stop = start;
            scan.endOfFileMarker = false;
            break;
        }
        next = static_cast<uint16_t>(at + 1);
    }
    const uint8_t* at = buffer + from;
    uint32_t left = static_cast<uint16_t>(scan.stop - from);
    while (left != 0) {
        bool stopped;
        asm("repne scasb" : "+D"(at), "+c"(left), "=@ccz"(stopped) : "a"(carriageReturn) : "memory");
        if (!stopped) break;
        ++scan.lineEnds;
        scan.lastLineEnd = static_cast<uint16_t>(at - 1 - buffer);
    }
    return scan;
}

}  // namespace

BufferScan scanBuffer(const uint8_t* buffer, ByteCount from, ByteCount to, ByteCount startsEnd, const ScanText& text) {
    const Sought sought = soughtOf(text);
    if (!tableFor(sought)) return scanInPasses(buffer, from, to, startsEnd, text);
    return scanByTable(buffer, from, to, text, sought, stopRange(from, startsEnd, sought.offset));
}

void releaseScanTable() {
    if (tableSegment == 0) return;
    platform::InterruptRegisters registers = {};
    registers.ax = 0x4900;
    registers.es = tableSegment;
    platform::callInterrupt(0x21, registers);
    tableSegment = 0;
}
