// The search's look through the catalogue on the x86-64's vector instructions: 16 bytes at a
// time on any of them, 32 with AVX2, 64 with AVX-512, the widest the processor has. With AVX2
// or AVX-512, the stretch of a look where a mark and a place may stand at every byte goes in
// one pass that tests each round of 64 bytes for the mark and the pair and counts its CRs,
// each byte loaded once; the bytes around it, and every look without AVX2, go in passes: the
// C library's memchr for the mark, then the pair, then the CRs.
#include <immintrin.h>
// glibc 2.36's header spells the type of its answers _Bool, which C++ under clang lacks.
#define _Bool bool
#include <sys/platform/x86.h>
#undef _Bool

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "platform/look_in_passes.h"
#include "platform/platform.h"

namespace platform {

namespace {

// Asked of the C library, which has already read the processor's features at start:
// __builtin_cpu_supports would read them all again, at every start, for these bits.
const bool wideVectors = CPU_FEATURE_ACTIVE(AVX2);
const bool widestVectors = wideVectors && CPU_FEATURE_ACTIVE(AVX512F) && CPU_FEATURE_ACTIVE(AVX512BW);

// The sum of the count bytes' tests, byte for byte, by a plain loop.
ByteCount countBytesOneByOne(const uint8_t* start, ByteCount count, uint8_t value) {
    ByteCount found = 0;
    for (ByteCount i = 0; i < count; ++i) found = static_cast<ByteCount>(found + (start[i] == value));
    return found;
}

// Each lane counts up to 255 equal bytes (a compare gives -1 a lane, so a subtraction adds
// 1); then the lanes' sums are added up.
[[gnu::target("avx2")]] ByteCount countBytesWide(const uint8_t* start, ByteCount count, uint8_t value) {
    const __m256i wanted = _mm256_set1_epi8(static_cast<char>(value));
    const uint8_t* at = start;
    const uint8_t* const vectorsEnd = start + count / 32 * 32;
    uint64_t found = 0;
    while (at < vectorsEnd) {
        const uint8_t* const blockEnd = vectorsEnd - at > 255 * 32 ? at + 255 * 32 : vectorsEnd;
        // Two sums, each one round in two: neither waits on the other's addition.
        __m256i lanes = _mm256_setzero_si256(), otherLanes = _mm256_setzero_si256();
        for (; at + 32 < blockEnd; at += 64) {
            lanes = _mm256_sub_epi8(
                lanes, _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)), wanted));
            otherLanes = _mm256_sub_epi8(
                otherLanes, _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 32)), wanted));
        }
        if (at < blockEnd) {
            lanes = _mm256_sub_epi8(
                lanes, _mm256_cmpeq_epi8(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)), wanted));
            at += 32;
        }
        const __m256i sums = _mm256_add_epi64(_mm256_sad_epu8(lanes, _mm256_setzero_si256()),
                                              _mm256_sad_epu8(otherLanes, _mm256_setzero_si256()));
        found += static_cast<uint64_t>(_mm256_extract_epi64(sums, 0) + _mm256_extract_epi64(sums, 1) +
                                       _mm256_extract_epi64(sums, 2) + _mm256_extract_epi64(sums, 3));
    }
    return static_cast<ByteCount>(found + countBytesOneByOne(at, static_cast<ByteCount>(start + count - at), value));
}

ByteCount countBytesNarrow(const uint8_t* start, ByteCount count, uint8_t value) {
    const __m128i wanted = _mm_set1_epi8(static_cast<char>(value));
    const uint8_t* at = start;
    const uint8_t* const vectorsEnd = start + count / 16 * 16;
    uint64_t found = 0;
    while (at < vectorsEnd) {
        const uint8_t* const blockEnd = vectorsEnd - at > 255 * 16 ? at + 255 * 16 : vectorsEnd;
        __m128i lanes = _mm_setzero_si128();
        for (; at < blockEnd; at += 16)
            lanes = _mm_sub_epi8(lanes, _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), wanted));
        const __m128i sums = _mm_sad_epu8(lanes, _mm_setzero_si128());
        found += static_cast<uint64_t>(_mm_cvtsi128_si64(sums) + _mm_cvtsi128_si64(_mm_unpackhi_epi64(sums, sums)));
    }
    return static_cast<ByteCount>(found + countBytesOneByOne(at, static_cast<ByteCount>(start + count - at), value));
}

ByteCount findPairOneByOne(const uint8_t* start, ByteCount count, uint8_t first, uint8_t firstFold, uint8_t second,
                           uint8_t secondFold, int16_t distance) {
    // Through a pointer: an unsigned offset plus a negative distance would wrap.
    const uint8_t* const seconds = start + distance;
    for (ByteCount at = 0; at < count; ++at)
        if ((start[at] | firstFold) == first && (seconds[at] | secondFold) == second) return at;
    return count;
}

// 64 places a round, two vectors of each byte, tested together.
[[gnu::target("avx2")]] ByteCount findPairWide(const uint8_t* start, ByteCount count, uint8_t first, uint8_t firstFold,
                                               uint8_t second, uint8_t secondFold, int16_t distance) {
    const __m256i firstFolds = _mm256_set1_epi8(static_cast<char>(firstFold));
    const __m256i firsts = _mm256_set1_epi8(static_cast<char>(first));
    const __m256i secondFolds = _mm256_set1_epi8(static_cast<char>(secondFold));
    const __m256i seconds = _mm256_set1_epi8(static_cast<char>(second));
    const uint8_t* at = start;
    const uint8_t* const roundsEnd = start + count / 64 * 64;
    for (; at < roundsEnd; at += 64) {
        const __m256i low = _mm256_and_si256(
            _mm256_cmpeq_epi8(_mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)), firstFolds),
                              firsts),
            _mm256_cmpeq_epi8(
                _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + distance)), secondFolds),
                seconds));
        const __m256i high = _mm256_and_si256(
            _mm256_cmpeq_epi8(
                _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 32)), firstFolds), firsts),
            _mm256_cmpeq_epi8(
                _mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at + 32 + distance)), secondFolds),
                seconds));
        if (_mm256_testz_si256(_mm256_or_si256(low, high), _mm256_or_si256(low, high))) continue;
        const uint64_t places = static_cast<uint32_t>(_mm256_movemask_epi8(low)) |
                                static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(high))) << 32;
        return static_cast<ByteCount>(at - start + __builtin_ctzll(places));
    }
    return static_cast<ByteCount>(at - start +
                                  findPairOneByOne(at, static_cast<ByteCount>(start + count - at), first, firstFold,
                                                   second, secondFold, distance));
}

ByteCount findPairNarrow(const uint8_t* start, ByteCount count, uint8_t first, uint8_t firstFold, uint8_t second,
                         uint8_t secondFold, int16_t distance) {
    const __m128i firstFolds = _mm_set1_epi8(static_cast<char>(firstFold));
    const __m128i firsts = _mm_set1_epi8(static_cast<char>(first));
    const __m128i secondFolds = _mm_set1_epi8(static_cast<char>(secondFold));
    const __m128i seconds = _mm_set1_epi8(static_cast<char>(second));
    const uint8_t* at = start;
    const uint8_t* const vectorsEnd = start + count / 16 * 16;
    for (; at < vectorsEnd; at += 16) {
        const __m128i here = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const __m128i further = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + distance));
        const __m128i both = _mm_and_si128(_mm_cmpeq_epi8(_mm_or_si128(here, firstFolds), firsts),
                                           _mm_cmpeq_epi8(_mm_or_si128(further, secondFolds), seconds));
        const uint32_t places = static_cast<uint32_t>(_mm_movemask_epi8(both));
        if (places != 0) return static_cast<ByteCount>(at - start + __builtin_ctz(places));
    }
    return static_cast<ByteCount>(at - start +
                                  findPairOneByOne(at, static_cast<ByteCount>(start + count - at), first, firstFold,
                                                   second, secondFold, distance));
}

// The bits of a round's first `count` bytes (count below 64).
uint64_t firstBytes(unsigned count) { return (uint64_t{1} << count) - 1; }

// With AVX-512, 64 bytes a round, the last round loaded under a mask of the bytes left: a
// masked load reads nothing past them, so no byte is tested one by one.
[[gnu::target("avx512f,avx512bw,popcnt")]] ByteCount countBytesWidest(const uint8_t* start, ByteCount count,
                                                                      uint8_t value) {
    const __m512i wanted = _mm512_set1_epi8(static_cast<char>(value));
    const uint8_t* at = start;
    uint32_t found = 0;
    for (const uint8_t* const roundsEnd = start + count / 64 * 64; at < roundsEnd; at += 64)
        found += static_cast<uint32_t>(__builtin_popcountll(_mm512_cmpeq_epi8_mask(_mm512_loadu_si512(at), wanted)));
    const uint64_t left = firstBytes(static_cast<unsigned>(start + count - at));
    found += static_cast<uint32_t>(
        __builtin_popcountll(_mm512_mask_cmpeq_epi8_mask(left, _mm512_maskz_loadu_epi8(left, at), wanted)));
    return static_cast<ByteCount>(found);
}

[[gnu::target("avx512f,avx512bw")]] ByteCount findPairWidest(const uint8_t* start, ByteCount count, uint8_t first,
                                                             uint8_t firstFold, uint8_t second, uint8_t secondFold,
                                                             int16_t distance) {
    const __m512i firstFolds = _mm512_set1_epi8(static_cast<char>(firstFold));
    const __m512i firsts = _mm512_set1_epi8(static_cast<char>(first));
    const __m512i secondFolds = _mm512_set1_epi8(static_cast<char>(secondFold));
    const __m512i seconds = _mm512_set1_epi8(static_cast<char>(second));
    const uint8_t* at = start;
    for (const uint8_t* const end = start + count; at < end; at += 64) {
        const uint64_t inside = end - at >= 64 ? ~uint64_t{0} : firstBytes(static_cast<unsigned>(end - at));
        const uint64_t firstPlaces = _mm512_mask_cmpeq_epi8_mask(
            inside, _mm512_or_si512(_mm512_maskz_loadu_epi8(inside, at), firstFolds), firsts);
        const uint64_t places = _mm512_mask_cmpeq_epi8_mask(
            firstPlaces, _mm512_or_si512(_mm512_maskz_loadu_epi8(inside, at + distance), secondFolds), seconds);
        if (places != 0) return static_cast<ByteCount>(at - start + __builtin_ctzll(places));
    }
    return count;
}

ByteCount countBytes(const uint8_t* start, ByteCount count, uint8_t value) {
    return (widestVectors ? countBytesWidest : wideVectors ? countBytesWide : countBytesNarrow)(start, count, value);
}

ByteCount findBytePair(const uint8_t* start, ByteCount count, const BytePair& pair) {
    return (widestVectors ? findPairWidest
            : wideVectors ? findPairWide
                          : findPairNarrow)(start, count, pair.first, pair.firstFold, pair.second, pair.secondFold,
                                            pair.distance);
}

// The last CR before the stop, found from the stop back: one stands every line.
BufferLook withLastLineEnd(BufferLook look, const uint8_t* buffer, ByteCount from) {
    if (look.lineEnds > 0)
        look.lastLineEnd = static_cast<ByteCount>(
            static_cast<const uint8_t*>(memrchr(buffer + from, '\r', static_cast<ByteCount>(look.stop - from))) -
            buffer);
    return look;
}

BufferLook lookInPassesHere(const uint8_t* buffer, ByteCount from, ByteCount to, ByteCount markFrom,
                            const PlaceBytes& bytes, ByteCount placeFrom, ByteCount placeTo) {
    return lookInPasses(buffer, from, to, markFrom, bytes, placeFrom, placeTo, findBytePair,
                        [](BufferLook& look, const uint8_t* start, ByteCount first) {
                            look.lineEnds = countBytes(start + first, static_cast<ByteCount>(look.stop - first), '\r');
                        });
}

// Where in a round of 64 bytes a look stops, from the places of the pair and of the marks in
// it: at the first mark, or at a pair before it where the text stands; at 64, none.
struct RoundStop {
    int at;
    bool mark;
};
RoundStop stopInRound(const uint8_t* round, uint64_t pairPlaces, uint64_t markPlaces, const PlaceBytes& bytes) {
    const int firstMark = markPlaces != 0 ? __builtin_ctzll(markPlaces) : 64;
    if (firstMark < 64) pairPlaces &= (uint64_t{1} << firstMark) - 1;
    for (; pairPlaces != 0; pairPlaces &= pairPlaces - 1) {
        const int place = __builtin_ctzll(pairPlaces);
        if (holdsText(round + place - bytes.pairOffset, bytes)) return {place, false};
    }
    return {firstMark, firstMark < 64};
}

// The look stopped in a round at `stop`, of the buffer's offset `at`, behind those of its CRs
// (lineEnds: one bit a byte) that come before.
void stopLook(BufferLook& look, ByteCount at, RoundStop stop, uint64_t lineEnds, uint32_t& passed,
              const PlaceBytes& bytes) {
    passed += static_cast<uint32_t>(__builtin_popcountll(lineEnds & ((uint64_t{1} << stop.at) - 1)));
    look.endMark = stop.mark;
    if (!stop.mark) look.place = static_cast<ByteCount>(at + stop.at - bytes.pairOffset);
}

// The 32 bytes from `at`, each with its fold set, tested for the value.
[[gnu::target("avx2")]] __m256i matches(const uint8_t* at, __m256i folds, __m256i values) {
    return _mm256_cmpeq_epi8(_mm256_or_si256(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)), folds), values);
}

[[gnu::target("avx2")]] uint64_t maskOf(__m256i low, __m256i high) {
    return static_cast<uint32_t>(_mm256_movemask_epi8(low)) |
           static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(high))) << 32;
}

// The one pass, over whole rounds from `from` up to `to`, every byte of which may be a mark
// and the first byte of a place: the offset it stops at (`to` when none), and the CRs before.
// With AVX2, each round in two vectors.
[[gnu::target("avx2")]] ByteCount lookInOnePassWide(const uint8_t* buffer, ByteCount from, ByteCount to,
                                                    const PlaceBytes& bytes, BufferLook& look) {
    const BytePair& pair = bytes.pair;
    const __m256i firstFolds = _mm256_set1_epi8(static_cast<char>(pair.firstFold));
    const __m256i firsts = _mm256_set1_epi8(static_cast<char>(pair.first));
    const __m256i secondFolds = _mm256_set1_epi8(static_cast<char>(pair.secondFold));
    const __m256i seconds = _mm256_set1_epi8(static_cast<char>(pair.second));
    const __m256i marks = _mm256_set1_epi8(0x1A);
    const __m256i lineEnds = _mm256_set1_epi8('\r');
    const std::ptrdiff_t distance = pair.distance;
    uint32_t passed = 0;
    const uint8_t* round = buffer + from;
    const uint8_t* const end = buffer + to;
    while (round < end) {
        // Each lane counts up to 255 CRs, one a round at most.
        const uint8_t* const blockEnd = end - round > 255 * 64 ? round + 255 * 64 : end;
        __m256i lanes = _mm256_setzero_si256(), otherLanes = _mm256_setzero_si256();
        for (; round < blockEnd; round += 64) {
            const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(round));
            const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(round + 32));
            const __m256i lowPairs = _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_or_si256(low, firstFolds), firsts),
                                                      matches(round + distance, secondFolds, seconds));
            const __m256i highPairs = _mm256_and_si256(_mm256_cmpeq_epi8(_mm256_or_si256(high, firstFolds), firsts),
                                                       matches(round + 32 + distance, secondFolds, seconds));
            const __m256i lowMarks = _mm256_cmpeq_epi8(low, marks), highMarks = _mm256_cmpeq_epi8(high, marks);
            const __m256i lowEnds = _mm256_cmpeq_epi8(low, lineEnds), highEnds = _mm256_cmpeq_epi8(high, lineEnds);
            // A byte mask's sign bits, not vptest: one instruction fewer a round.
            if (_mm256_movemask_epi8(
                    _mm256_or_si256(_mm256_or_si256(lowPairs, highPairs), _mm256_or_si256(lowMarks, highMarks))) != 0) {
                const RoundStop stop =
                    stopInRound(round, maskOf(lowPairs, highPairs), maskOf(lowMarks, highMarks), bytes);
                if (stop.at < 64) {
                    stopLook(look, static_cast<ByteCount>(round - buffer), stop, maskOf(lowEnds, highEnds), passed,
                             bytes);
                    round += stop.at;
                    break;
                }
            }
            lanes = _mm256_sub_epi8(lanes, lowEnds);
            otherLanes = _mm256_sub_epi8(otherLanes, highEnds);
        }
        const __m256i sums = _mm256_add_epi64(_mm256_sad_epu8(lanes, _mm256_setzero_si256()),
                                              _mm256_sad_epu8(otherLanes, _mm256_setzero_si256()));
        passed += static_cast<uint32_t>(_mm256_extract_epi64(sums, 0) + _mm256_extract_epi64(sums, 1) +
                                        _mm256_extract_epi64(sums, 2) + _mm256_extract_epi64(sums, 3));
        if (round < blockEnd) break;
    }
    look.lineEnds = static_cast<ByteCount>(passed);
    return static_cast<ByteCount>(round - buffer);
}

// The same with AVX-512: each round in one vector, and the tests' answers bit masks, the
// pair's second test made only where its first held, the CRs counted from their mask.
[[gnu::target("avx512f,avx512bw,popcnt")]] ByteCount lookInOnePassWidest(const uint8_t* buffer, ByteCount from,
                                                                         ByteCount to, const PlaceBytes& bytes,
                                                                         BufferLook& look) {
    const BytePair& pair = bytes.pair;
    const __m512i firstFolds = _mm512_set1_epi8(static_cast<char>(pair.firstFold));
    const __m512i firsts = _mm512_set1_epi8(static_cast<char>(pair.first));
    const __m512i secondFolds = _mm512_set1_epi8(static_cast<char>(pair.secondFold));
    const __m512i seconds = _mm512_set1_epi8(static_cast<char>(pair.second));
    const __m512i marks = _mm512_set1_epi8(0x1A);
    const __m512i lineEnds = _mm512_set1_epi8('\r');
    const std::ptrdiff_t distance = pair.distance;
    uint32_t passed = 0;
    const uint8_t* round = buffer + from;
    for (const uint8_t* const end = buffer + to; round < end; round += 64) {
        const __m512i here = _mm512_loadu_si512(round);
        const uint64_t pairPlaces =
            _mm512_mask_cmpeq_epi8_mask(_mm512_cmpeq_epi8_mask(_mm512_or_si512(here, firstFolds), firsts),
                                        _mm512_or_si512(_mm512_loadu_si512(round + distance), secondFolds), seconds);
        const uint64_t markPlaces = _mm512_cmpeq_epi8_mask(here, marks);
        const uint64_t ends = _mm512_cmpeq_epi8_mask(here, lineEnds);
        if ((pairPlaces | markPlaces) != 0) {
            const RoundStop stop = stopInRound(round, pairPlaces, markPlaces, bytes);
            if (stop.at < 64) {
                stopLook(look, static_cast<ByteCount>(round - buffer), stop, ends, passed, bytes);
                round += stop.at;
                break;
            }
        }
        passed += static_cast<uint32_t>(__builtin_popcountll(ends));
    }
    look.lineEnds = static_cast<ByteCount>(passed);
    return static_cast<ByteCount>(round - buffer);
}

}  // namespace

// In three stretches: the bytes before the one pass, the pass, and the bytes behind it. A
// look too short for a round, and every look without AVX2, goes in passes alone.
BufferLook lookThrough(const uint8_t* buffer, ByteCount from, ByteCount to, ByteCount markFrom, const PlaceBytes& bytes,
                       ByteCount placeFrom, ByteCount placeTo) {
    // The stretch of the one pass: from where marks and places may both be, to where places end.
    const uint32_t firstOfPlaces = static_cast<uint32_t>(placeFrom) + bytes.pairOffset;
    const uint32_t endOfPlaces = static_cast<uint32_t>(placeTo) + bytes.pairOffset;
    uint32_t passFrom = from;
    if (passFrom < markFrom) passFrom = markFrom;
    if (passFrom < firstOfPlaces) passFrom = firstOfPlaces;
    // From the start of a cache line, so that each round's own load lies in one: loads that
    // span two lines made the pass 4 to 12 % slower where the pair's first byte is not the
    // text's first.
    passFrom += static_cast<uint32_t>(-reinterpret_cast<uintptr_t>(buffer + passFrom) & 63);
    const uint32_t passEnd = endOfPlaces < to ? endOfPlaces : to;
    if (!wideVectors || placeFrom >= placeTo || passEnd < passFrom + 64)
        return withLastLineEnd(lookInPassesHere(buffer, from, to, markFrom, bytes, placeFrom, placeTo), buffer, from);
    const ByteCount passTo = static_cast<ByteCount>(passFrom + (passEnd - passFrom) / 64 * 64);
    BufferLook look =
        lookInPassesHere(buffer, from, static_cast<ByteCount>(passFrom), markFrom, bytes, placeFrom, placeTo);
    if (look.stop < passFrom) return withLastLineEnd(look, buffer, from);
    const ByteCount before = look.lineEnds;
    BufferLook pass{to, false, 0, 0, 0, to};
    const ByteCount stop = (widestVectors ? lookInOnePassWidest : lookInOnePassWide)(
        buffer, static_cast<ByteCount>(passFrom), passTo, bytes, pass);
    if (stop < passTo) {
        look = {stop, pass.endMark, pass.place, static_cast<ByteCount>(before + pass.lineEnds), 0, stop};
        return withLastLineEnd(look, buffer, from);
    }
    look = lookInPassesHere(buffer, passTo, to, passTo, bytes, placeFrom, placeTo);
    look.lineEnds = static_cast<ByteCount>(look.lineEnds + before + pass.lineEnds);
    return withLastLineEnd(look, buffer, from);
}

}  // namespace platform
