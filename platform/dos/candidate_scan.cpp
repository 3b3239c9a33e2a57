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

// How the scan goes: by a run of three bytes side by side, by the rarest byte, or, where the
// sample shows that either would stop too often, by the bit-parallel Shift-And over the
// text's first bytes, whose cost is the same whatever the bytes.
enum class Way : uint8_t { byRun, byRarest, byShiftAnd };

// The longest prefix of the text that the Shift-And follows: its states, and a bit for a
// match that ends at a word's first byte, fill seven bits of an entry, and the eighth tells a
// line end or an end-of-file marker in the word.
constexpr uint16_t longestPrefix = 6;
constexpr uint8_t isLineEndOrMarker = 0x80;

// The bytes the scan looks for: three side by side (a run), the rarest byte and another, or
// the first bytes of the text for the Shift-And.
struct Sought {
    Way way;
    uint16_t offset;  // of the run, or of the rarest byte, in the text
    uint16_t count;   // of the bytes
    uint8_t bytes[longestPrefix], folds[longestPrefix];
    int16_t distance;  // from the rarest byte to the other
};

// The rarest byte, and the next rarest at its distance.
Sought pairOf(const ScanText& text) {
    Sought sought = {};
    sought.way = Way::byRarest;
    sought.offset = text.rarest;
    sought.count = 1;
    sought.bytes[0] = text.folded[text.rarest];
    sought.folds[0] = text.folds[text.rarest];
    sought.bytes[1] = text.folded[text.nextRarest];
    sought.folds[1] = text.folds[text.nextRarest];
    sought.distance = static_cast<int16_t>(text.nextRarest - text.rarest);
    return sought;
}

Sought bytesFrom(Way way, uint16_t offset, uint16_t count, const ScanText& text) {
    Sought sought = {};
    sought.way = way;
    sought.offset = offset;
    sought.count = count;
    for (uint16_t i = 0; i < count; ++i) {
        sought.bytes[i] = text.folded[offset + i];
        sought.folds[i] = text.folds[offset + i];
    }
    return sought;
}

// The way that costs least on the sample, counted in instructions: a word of the table's
// loop that it goes on from costs a dozen, a trip out of the loop some two hundred; the
// Shift-And costs some two a byte more than the table's loop without stops. Once the
// catalogue has made the table's loop leave more often than that, the Shift-And.
Sought soughtOf(const ScanText& text) {
    if (text.sampleMisled)
        return bytesFrom(Way::byShiftAnd, 0, text.length < longestPrefix ? text.length : longestPrefix, text);
    const uint32_t byRun =
        text.length < 3 ? 0xFFFFFFFF
                        : static_cast<uint32_t>(text.runPairPlaces) * 6 + static_cast<uint32_t>(text.runPlaces) * 200;
    const uint32_t byRarest =
        static_cast<uint32_t>(text.rarestPlaces) * 12 + static_cast<uint32_t>(text.pairPlaces) * 200;
    const uint32_t byShiftAnd = static_cast<uint32_t>(text.sampleSize) * 2;
    if (byShiftAnd < byRun && byShiftAnd < byRarest)
        return bytesFrom(Way::byShiftAnd, 0, text.length < longestPrefix ? text.length : longestPrefix, text);
    if (byRarest <= byRun) return pairOf(text);
    return bytesFrom(Way::byRun, text.runOffset, 3, text);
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

// The entries of every word whose first byte is `byte` (every 256th from it), and of every
// word whose second byte it is (the 256 from byte << 8).
void markByte(uint8_t byte, uint8_t what) {
    uint16_t word = byte;
    uint32_t count = 256;
    asm volatile(
        "pushw %%fs\n\tmovw %w[segment], %%fs\n"
        "1:\n\torb %b[what], %%fs:(%%bx)\n\tincb %%bh\n\tloop 1b\n\t"
        "popw %%fs"
        : "+b"(word), "+c"(count)
        : [segment] "r"(tableSegment), [what] "q"(what)
        : "memory", "cc");
    word = static_cast<uint16_t>(byte << 8);
    count = 256;
    asm volatile(
        "pushw %%fs\n\tmovw %w[segment], %%fs\n"
        "1:\n\torb %b[what], %%fs:(%%bx)\n\tincb %%bl\n\tloop 1b\n\t"
        "popw %%fs"
        : "+b"(word), "+c"(count)
        : [segment] "r"(tableSegment), [what] "q"(static_cast<uint8_t>(what << secondShift))
        : "memory", "cc");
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

// The table tells the run, the rarest byte, or the Shift-And's prefix.
bool sameKey(const Sought& a, const Sought& b) {
    if (a.way != b.way || a.count != b.count) return false;
    const uint16_t told = a.way == Way::byRarest ? 1 : a.count;
    for (uint16_t i = 0; i < told; ++i)
        if (a.bytes[i] != b.bytes[i] || a.folds[i] != b.folds[i]) return false;
    return true;
}

// The Shift-And's entry of a word holds the states after both its bytes,
// ((states << 2) | 3) & entry, for the prefix of count bytes: bit i set where the prefix's
// first i + 1 bytes end at the word's second byte, bit count where the whole prefix ends at
// its first byte.
void makeShiftAndEntries(const Sought& sought) {
    uint8_t matches[256] = {};
    for (uint16_t i = 0; i < sought.count; ++i) {
        uint8_t cases[2];
        const uint8_t caseCount = casesOf(sought.bytes[i], sought.folds[i], cases);
        for (uint8_t c = 0; c < caseCount; ++c) matches[cases[c]] = static_cast<uint8_t>(matches[cases[c]] | 1 << i);
    }
    const uint8_t wholeAtFirst = static_cast<uint8_t>(1 << sought.count);
    for (uint16_t first = 0; first < 256; ++first) {
        if (matches[first] == 0) continue;
        const uint8_t shifted = static_cast<uint8_t>(matches[first] << 1 | 1);
        for (uint16_t second = 0; second < 256; ++second)
            markEntry(static_cast<uint16_t>(first | second << 8),
                      static_cast<uint8_t>(shifted & (matches[second] | wholeAtFirst)));
    }
    // A first byte that matches nothing leaves only a match of the prefix's first byte.
    for (uint16_t second = 0; second < 256; ++second) {
        if ((matches[second] & 1) == 0) continue;
        for (uint16_t first = 0; first < 256; ++first) markEntry(static_cast<uint16_t>(first | second << 8), 1);
    }
    const uint8_t flagged[2] = {carriageReturn, endOfFileMarker};
    for (uint16_t other = 0; other < 256; ++other)
        for (uint8_t byte : flagged) {
            markEntry(static_cast<uint16_t>(byte | other << 8), isLineEndOrMarker);
            markEntry(static_cast<uint16_t>(other | byte << 8), isLineEndOrMarker);
        }
}

void makeTable(const Sought& sought) {
    asm volatile(
        "pushw %%es\n\tmovw %w0, %%es\n\txorw %%di, %%di\n\tmovw $0x8000, %%cx\n\txorw %%ax, %%ax\n\t"
        "rep stosw\n\tpopw %%es"
        :
        : "r"(tableSegment)
        : "ax", "cx", "di", "memory");
    tableKey = sought;
    tableMade = true;
    if (sought.way == Way::byShiftAnd) {
        makeShiftAndEntries(sought);
        return;
    }
    markByte(carriageReturn, isLineEnd);
    markByte(endOfFileMarker, isMarker);
    if (sought.way == Way::byRun) {
        markPairWords(sought.bytes[0], sought.folds[0], sought.bytes[1], sought.folds[1], runStart);
        markPairWords(sought.bytes[1], sought.folds[1], sought.bytes[2], sought.folds[2], runMiddle);
    } else {
        uint8_t firsts[2];
        const uint8_t count = casesOf(sought.bytes[0], sought.folds[0], firsts);
        for (uint8_t i = 0; i < count; ++i) markByte(firsts[i], isRarest);
    }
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

// Each word is tested by a jump of its own, sixteen a round, so that a word with an entry costs
// no test of the words around it again. The loop goes on by itself past a word with one line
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
                  thirdFold = sought.folds[2], second = sought.bytes[1], secondFold = sought.folds[1];
    // From behind the word to the next rarest byte, of a rarest at the word's first byte or
    // at its second.
    const int16_t lowDistance = static_cast<int16_t>(sought.distance - 2),
                  highDistance = static_cast<int16_t>(sought.distance - 1);
    while (at < wordsEnd) {
        uint32_t words = static_cast<uint16_t>(wordsEnd - at) / 2;
        uint8_t entry;
        asm volatile(
            R"(
            pushw %%fs
            movw %[segment], %%fs
            jmp round%=
        lowRarest%=:
            movw %[lowDistance], %%bx
            jmp pair%=
        highRarest%=:
            movw %[highDistance], %%bx
        pair%=:
            movb (%%bx,%%si), %%ah
            orb %[secondFold], %%ah
            cmpb %[second], %%ah
            jne goOn%=
            jmp leave%=
        round%=:
            cmpw $16, %%cx
            jb oneAtATime%=
            .irp k,0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15
            movw 2*\k(%%si), %%bx
            cmpb $0, %%fs:(%%bx)
            jne word\k\()_%=
            .endr
            addw $32, %%si
            subw $16, %%cx
            jmp round%=
            .irp k,0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15
        word\k\()_%=:
            addw $2*(\k+1), %%si
            subw $(\k+1), %%cx
            jmp entry%=
            .endr
        oneAtATime%=:
            jcxz none%=
        nextWord%=:
            movw (%%si), %%bx
            addw $2, %%si
            cmpb $0, %%fs:(%%bx)
            loope nextWord%=
            jz none%=
        entry%=:
            movb %%fs:(%%bx), %%al
            cmpb %[lowEnd], %%al
            je lowEnd%=
            cmpb %[highEnd], %%al
            je highEnd%=
            cmpb %[lowRarest], %%al
            je lowRarest%=
            cmpb %[highRarest], %%al
            je highRarest%=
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
            jmp round%=
        none%=:
            xorb %%al, %%al
        leave%=:
            popw %%fs
            )"
            : "+S"(at), "+c"(words), "=&a"(entry), "+d"(scan.lineEnds), "+D"(lastLineEnd)
            : [segment] "m"(segment), [lowEnd] "i"(isLineEnd), [highEnd] "i"(isLineEnd << secondShift),
              [bytes] "i"(byteBits | byteBits << secondShift), [runStart] "i"(runStart), [runMiddle] "i"(runMiddle),
              [first] "m"(first), [firstFold] "m"(firstFold), [third] "m"(third), [thirdFold] "m"(thirdFold),
              [lowRarest] "i"(isRarest), [highRarest] "i"(isRarest << secondShift), [lowDistance] "m"(lowDistance),
              [highDistance] "m"(highDistance), [second] "m"(second), [secondFold] "m"(secondFold)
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
        ++scan.misses;
    }
    if (lastLineEnd != nullptr) scan.lastLineEnd = static_cast<uint16_t>(lastLineEnd - buffer);
    if (((to - from) & 1) != 0) {
        const uint16_t last = static_cast<uint16_t>(to - 1);
        stopsAtByte(scan, buffer, last, platform::peekByte(tableSegment, buffer[last]) & byteBits, text, sought, range);
    }
    return scan;
}

// What a byte of a word stopped at is to the Shift-And: an end-of-file marker, or the end of
// the prefix, where the text may start `count` - 1 bytes before; true where the scan stops.
bool stopsAtShiftAndByte(BufferScan& scan, const uint8_t* buffer, uint16_t offset, bool prefixEnds, uint16_t from,
                         uint16_t startsEnd, const ScanText& text, const Sought& sought) {
    if (buffer[offset] == endOfFileMarker) {
        scan.stop = offset;
        scan.endOfFileMarker = true;
        return true;
    }
    const uint16_t start = static_cast<uint16_t>(offset + 1 - sought.count);
    if (prefixEnds && offset + 1 >= from + sought.count && start < startsEnd && textAt(buffer + start, text)) {
        scan.stop = start;
        return true;
    }
    if (buffer[offset] == carriageReturn) {
        ++scan.lineEnds;
        scan.lastLineEnd = offset;
    }
    return false;
}

// A word at a time, each step ((states << 2) | 3) & entry, with the eighth bit set too so
// that the entry's mark of a line end or an end-of-file marker stays. The loop counts the
// line ends of a word itself and leaves for a word where a marker stands, or where the prefix
// ends and the text's next two bytes follow (a prefix ending at both bytes of a word leaves).
BufferScan scanByShiftAnd(const uint8_t* buffer, uint16_t from, uint16_t to, uint16_t startsEnd, const ScanText& text,
                          const Sought& sought) {
    BufferScan scan{to, false, 0, 0};
    const uint8_t* at = buffer + from;
    const uint8_t* const wordsEnd = at + ((to - from) & ~1u);
    const uint8_t* lastLineEnd = nullptr;
    // In memory: the loop has every register busy.
    const uint16_t segment = tableSegment;
    const uint8_t prefixEnds = static_cast<uint8_t>(3 << (sought.count - 1));
    const uint8_t atFirst = static_cast<uint8_t>(1 << sought.count),
                  atSecond = static_cast<uint8_t>(1 << (sought.count - 1));
    const uint8_t stops = static_cast<uint8_t>(prefixEnds | isLineEndOrMarker);
    // The text's two bytes behind the prefix, looked at in the loop where the prefix ends, so
    // that a text of up to eight makes it leave only where the text stands; a byte the text
    // does not have matches anything (FFh with every bit folded).
    uint8_t behind[2], behindFolds[2];
    for (uint16_t i = 0; i < 2; ++i) {
        const bool has = sought.count + i < text.length;
        behind[i] = has ? text.folded[sought.count + i] : 0xFF;
        behindFolds[i] = has ? text.folds[sought.count + i] : 0xFF;
    }
    uint16_t states = 0;  // in the high byte; the low one tells a stop
    while (at < wordsEnd) {
        uint32_t words = static_cast<uint16_t>(wordsEnd - at) / 2;
        asm volatile(
            R"(
            pushw %%fs
            movw %[segment], %%fs
        next%=:
            movw (%%si), %%bx
            addw $2, %%si
            shlb $2, %%ah
            orb $0x83, %%ah
            andb %%fs:(%%bx), %%ah
            testb %[stops], %%ah
            jnz flagged%=
        goOn%=:
            loop next%=
            xorb %%al, %%al
            jmp leave%=
        flagged%=:
            testb %[prefixEnds], %%ah
            jz marks%=
            movw %%si, %%bx
            testb %[atFirst], %%ah
            jz behind%=
            testb %[atSecond], %%ah
            jnz stop%=
            decw %%bx
        behind%=:
            movw (%%bx), %%bx
            orb %[fold0], %%bl
            cmpb %[behind0], %%bl
            jne noText%=
            orb %[fold1], %%bh
            cmpb %[behind1], %%bh
            je stop%=
        noText%=:
            movw -2(%%si), %%bx
        marks%=:
            cmpb $0x1A, %%bl
            je stop%=
            cmpb $0x1A, %%bh
            je stop%=
            cmpb $0x0D, %%bl
            jne second%=
            incw %%dx
            leaw -2(%%si), %%di
        second%=:
            cmpb $0x0D, %%bh
            jne goOn%=
            incw %%dx
            leaw -1(%%si), %%di
            jmp goOn%=
        stop%=:
            movb $1, %%al
        leave%=:
            popw %%fs
            )"
            : "+S"(at), "+c"(words), "+a"(states), "+d"(scan.lineEnds), "+D"(lastLineEnd)
            : [segment] "m"(segment), [stops] "m"(stops), [prefixEnds] "m"(prefixEnds), [atFirst] "m"(atFirst),
              [atSecond] "m"(atSecond), [behind0] "m"(behind[0]), [fold0] "m"(behindFolds[0]), [behind1] "m"(behind[1]),
              [fold1] "m"(behindFolds[1])
            : "bx", "memory", "cc");
        if (lastLineEnd != nullptr) scan.lastLineEnd = static_cast<uint16_t>(lastLineEnd - buffer);
        if ((states & 0xFF) == 0) break;
        const uint8_t state = static_cast<uint8_t>(states >> 8);
        const uint16_t word = static_cast<uint16_t>(at - 2 - buffer);
        if (stopsAtShiftAndByte(scan, buffer, word, (state & (1 << sought.count)) != 0, from, startsEnd, text,
                                sought) ||
            stopsAtShiftAndByte(scan, buffer, static_cast<uint16_t>(word + 1), (state & (1 << (sought.count - 1))) != 0,
                                from, startsEnd, text, sought))
            return scan;
        if (scan.lineEnds > 0) lastLineEnd = buffer + scan.lastLineEnd;
        states &= 0xFF00;
    }
    // The last byte of an odd count: the prefix, or the text, ends there only as a whole.
    if (((to - from) & 1) != 0) {
        const uint16_t last = static_cast<uint16_t>(to - 1);
        stopsAtShiftAndByte(scan, buffer, last, last + 1 >= from + sought.count, from, startsEnd, text, sought);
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
    if (sought.way == Way::byShiftAnd) return scanByShiftAnd(buffer, from, to, startsEnd, text, sought);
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
