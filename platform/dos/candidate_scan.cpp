// The search's scan of a read buffer on a 386. The string instructions do most of it:
// repne scasb finds the text's rarest byte (a letter as each of its two cases), the next rarest
// is looked at at its distance, and only where both stand the whole text; the line ends up to
// the stop are counted by repne scasb too. Where the catalogue's first bytes show the rarest
// byte too common for that, a word-wise Shift-And over the text's first bytes goes through a
// table of 64 KB, one entry for every pair of bytes, at a cost that does not depend on the text
// or the letters. The table lives in memory of its own, taken from DOS at the first search that
// needs it and given back before a program is started; without that memory the string
// instructions do the work.
#include "common/candidate_scan.h"

#include <stdint.h>

#include "platform/dos/scan_table.h"
#include "platform/platform.h"

using platform::ByteCount;

namespace {

constexpr uint8_t carriageReturn = 0x0D;
constexpr uint8_t endOfFileMarker = 0x1A;

// The longest prefix of the text that the Shift-And follows: its states, and a bit for a
// match that ends at a word's first byte, fill seven bits of an entry, and the eighth tells a
// line end or an end-of-file marker in the word.
constexpr uint16_t longestPrefix = 6;
constexpr uint8_t isLineEndOrMarker = 0x80;

// The bytes the scan looks for: the rarest byte and the next rarest at its distance, or the
// first bytes of the text for the Shift-And.
struct Sought {
    uint16_t count;  // of the bytes
    uint8_t bytes[longestPrefix], folds[longestPrefix];
    int16_t distance;  // from the rarest byte to the other
};

// The rarest byte, and the next rarest at its distance.
Sought pairOf(const ScanText& text) {
    Sought sought = {};
    sought.count = 1;
    sought.bytes[0] = text.folded[text.rarest];
    sought.folds[0] = text.folds[text.rarest];
    sought.bytes[1] = text.folded[text.nextRarest];
    sought.folds[1] = text.folds[text.nextRarest];
    sought.distance = static_cast<int16_t>(text.nextRarest - text.rarest);
    return sought;
}

Sought prefixOf(const ScanText& text) {
    Sought sought = {};
    sought.count = text.length < longestPrefix ? text.length : longestPrefix;
    for (uint16_t i = 0; i < sought.count; ++i) {
        sought.bytes[i] = text.folded[i];
        sought.folds[i] = text.folds[i];
    }
    return sought;
}

// Whether the Shift-And costs less on the sample than the string instructions, counted in
// instructions: a stop of repne scasb at the rarest byte costs some six, one where the next
// rarest stands too some hundred; the Shift-And some four a byte.
bool byShiftAnd(const ScanText& text) {
    const uint32_t byStrings =
        static_cast<uint32_t>(text.rarestPlaces) * 6 + static_cast<uint32_t>(text.pairPlaces) * 100;
    return static_cast<uint32_t>(text.sampleSize) * 4 < byStrings;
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

// A character as the bytes it may stand as: itself, and for a letter its capital too.
uint8_t casesOf(uint8_t folded, uint8_t fold, uint8_t cases[2]) {
    cases[0] = folded;
    cases[1] = static_cast<uint8_t>(folded & ~fold);
    return fold != 0 ? 2 : 1;
}

bool sameKey(const Sought& a, const Sought& b) {
    if (a.count != b.count) return false;
    for (uint16_t i = 0; i < a.count; ++i)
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
    makeShiftAndEntries(sought);
}

bool tableFor(const Sought& sought) {
    if (tableSegment == 0 && !takeTableMemory()) return false;
    if (!tableMade || !sameKey(sought, tableKey)) makeTable(sought);
    return true;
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
// line ends of a word itself and leaves for a word where the prefix ends or a marker stands.
BufferScan scanByShiftAnd(const uint8_t* buffer, uint16_t from, uint16_t to, uint16_t startsEnd, const ScanText& text,
                          const Sought& sought) {
    BufferScan scan{to, false, 0, 0};
    const uint8_t* at = buffer + from;
    const uint8_t* const wordsEnd = at + ((to - from) & ~1u);
    const uint8_t* lastLineEnd = nullptr;
    // In memory: the loop has every register busy.
    const uint16_t segment = tableSegment;
    const uint8_t prefixEnds = static_cast<uint8_t>(3 << (sought.count - 1));
    const uint8_t stops = static_cast<uint8_t>(prefixEnds | isLineEndOrMarker);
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
            jnz stop%=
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
            : [segment] "m"(segment), [stops] "m"(stops), [prefixEnds] "m"(prefixEnds)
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
// distance; count when none. The string instruction stops at each value, and the other byte is
// looked at there without leaving the loop.
uint16_t findPairOf(const uint8_t* start, uint16_t count, uint8_t value, const Sought& sought) {
    if (count == 0) return 0;
    const uint8_t* at = start;
    uint32_t left = count;
    // From behind the byte found to the other.
    const int16_t behind = static_cast<int16_t>(sought.distance - 1);
    uint16_t scratch = value;
    bool found;
    asm("1:\n\t"
        "repne scasb\n\t"
        "jne 2f\n\t"
        "movb (%%bx,%%di), %%ah\n\t"
        "orb %[fold], %%ah\n\t"
        "cmpb %[other], %%ah\n\t"
        "jne 1b\n"
        "2:"
        : "+D"(at), "+c"(left), "+a"(scratch), "=@ccz"(found)
        : "b"(behind), [fold] "m"(sought.folds[1]), [other] "m"(sought.bytes[1])
        : "memory");
    // The instruction stops one past the byte it found.
    return found ? static_cast<uint16_t>(at - 1 - start) : count;
}

// In passes of the string instructions: the marker first, then the starts by the rarest byte
// and the next rarest, each tested for the whole text, then the line ends up to where the
// scan stops.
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
    // A letter is looked for as each of its two bytes, each in a pass of its own that goes on
    // from the last place it found; the nearer of the two is tested first.
    const uint8_t small = pair.bytes[0], capital = static_cast<uint8_t>(pair.bytes[0] & ~pair.folds[0]);
    const auto nextOf = [&](uint16_t next, uint8_t value) {
        return next >= rarestTo ? rarestTo
                                : static_cast<uint16_t>(next + findPairOf(buffer + next, rarestTo - next, value, pair));
    };
    const uint16_t first = static_cast<uint16_t>(from + text.rarest);
    uint16_t smallAt = from < startsTo ? nextOf(first, small) : rarestTo;
    uint16_t capitalAt = from < startsTo && capital != small ? nextOf(first, capital) : rarestTo;
    for (;;) {
        const uint16_t at = smallAt < capitalAt ? smallAt : capitalAt;
        if (at >= rarestTo) break;
        const uint16_t start = static_cast<uint16_t>(at - text.rarest);
        if (textAt(buffer + start, text)) {
            scan.stop = start;
            scan.endOfFileMarker = false;
            break;
        }
        if (at == smallAt) smallAt = nextOf(static_cast<uint16_t>(at + 1), small);
        else capitalAt = nextOf(static_cast<uint16_t>(at + 1), capital);
    }
    const uint8_t* at = buffer + from;
    const uint8_t* behindLast = nullptr;
    uint32_t left = static_cast<uint16_t>(scan.stop - from);
    asm("1:\n\t"
        "jcxz 2f\n\t"
        "repne scasb\n\t"
        "jne 2f\n\t"
        "incw %[lineEnds]\n\t"
        "mov %[at], %[behindLast]\n\t"
        "jmp 1b\n"
        "2:"
        : [at] "+D"(at), "+c"(left), [lineEnds] "+r"(scan.lineEnds), [behindLast] "+r"(behindLast)
        : "a"(carriageReturn)
        : "memory", "cc");
    if (behindLast != nullptr) scan.lastLineEnd = static_cast<uint16_t>(behindLast - 1 - buffer);
    return scan;
}

}  // namespace

BufferScan scanBuffer(const uint8_t* buffer, ByteCount from, ByteCount to, ByteCount startsEnd, const ScanText& text) {
    if (byShiftAnd(text)) {
        const Sought prefix = prefixOf(text);
        if (tableFor(prefix)) return scanByShiftAnd(buffer, from, to, startsEnd, text, prefix);
    }
    return scanInPasses(buffer, from, to, startsEnd, text);
}

void releaseScanTable() {
    if (tableSegment == 0) return;
    platform::InterruptRegisters registers = {};
    registers.ax = 0x4900;
    registers.es = tableSegment;
    platform::callInterrupt(0x21, registers);
    tableSegment = 0;
}
