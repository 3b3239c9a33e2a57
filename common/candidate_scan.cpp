// The portable scan: 16 bytes at a time in the compiler's generic vectors (SSE2 on x86-64,
// NEON on arm64, plain code elsewhere). Each block is tested at once for end-of-file markers
// and for candidates, the starts where the text's three bytes that the catalogue holds least
// together stand; its CRs are counted in the lanes. Each candidate is compared whole, so no
// start costs more than a comparison of the text: the worst case is linear.
#include "common/candidate_scan.h"

#include "common/text_file.h"

using platform::ByteCount;

namespace {

typedef uint8_t Block __attribute__((vector_size(16)));
constexpr ByteCount blockSize = sizeof(Block);

Block blockAt(const uint8_t* at) {
    Block block;
    __builtin_memcpy(&block, at, sizeof block);
    return block;
}

Block each(uint8_t value) { return Block{} + value; }

bool anySet(Block block) {
    uint64_t halves[2];
    __builtin_memcpy(halves, &block, sizeof halves);
    return (halves[0] | halves[1]) != 0;
}

ByteCount laneSum(Block lanes) {
    uint8_t bytes[blockSize];
    __builtin_memcpy(bytes, &lanes, sizeof bytes);
    ByteCount sum = 0;
    for (uint8_t byte : bytes) sum = static_cast<ByteCount>(sum + byte);
    return sum;
}

struct Scan {
    BufferScan result;
    // CRs counted in the lanes, each up to 255, not yet in result.lineEnds
    Block lineEndLanes;
    uint16_t blocksInLanes;
};

void addLanes(Scan& scan) {
    scan.result.lineEnds = static_cast<ByteCount>(scan.result.lineEnds + laneSum(scan.lineEndLanes));
    scan.lineEndLanes = Block{};
    scan.blocksInLanes = 0;
}

// Byte by byte from `at` up to `end`; true where the scan stops. A start is tested where its
// candidate lane is set or, without lanes, before startsEnd.
bool scanBytes(Scan& scan, const uint8_t* buffer, ByteCount at, ByteCount end, const uint8_t* candidates,
               ByteCount startsEnd, const ScanText& text) {
    for (ByteCount i = 0; at < end; ++at, ++i) {
        const uint8_t byte = buffer[at];
        if (byte == endOfFileMarker) {
            scan.result.stop = at;
            scan.result.endOfFileMarker = true;
            return true;
        }
        if ((candidates ? candidates[i] != 0 : at < startsEnd) && textAt(buffer + at, text)) {
            scan.result.stop = at;
            return true;
        }
        scan.result.lineEnds = static_cast<ByteCount>(scan.result.lineEnds + (byte == carriageReturn));
    }
    return false;
}

// The last CR before the stop, found from the stop back: one stands every line.
BufferScan withLastLineEnd(BufferScan result, const uint8_t* buffer) {
    if (result.lineEnds == 0) return result;
    ByteCount at = result.stop;
    while (buffer[--at] != carriageReturn) {
    }
    result.lastLineEnd = at;
    return result;
}

// The lanes set in a block, one after the other.
struct SetLanes {
    uint64_t halves[2];
    explicit SetLanes(Block block) { __builtin_memcpy(halves, &block, sizeof halves); }
    bool next(unsigned& lane) {
        for (unsigned half = 0; half < 2; ++half) {
            if (halves[half] == 0) continue;
            const unsigned bit = static_cast<unsigned>(__builtin_ctzll(halves[half]));
            halves[half] &= ~(uint64_t{0xFF} << (bit & ~7u));
            lane = half * 8 + bit / 8;
            return true;
        }
        return false;
    }
};

// The block's candidates in turn, with no marker among its bytes; true where the text stands.
bool stopsAtCandidate(Scan& scan, const uint8_t* buffer, ByteCount at, Block candidates, const ScanText& text) {
    SetLanes lanes(candidates);
    for (unsigned lane = 0; lanes.next(lane);) {
        if (!textAt(buffer + at + lane, text)) continue;
        addLanes(scan);
        for (ByteCount i = at; i < at + lane; ++i)
            scan.result.lineEnds = static_cast<ByteCount>(scan.result.lineEnds + (buffer[i] == carriageReturn));
        scan.result.stop = at + lane;
        return true;
    }
    return false;
}

}  // namespace

BufferScan scanBuffer(const uint8_t* buffer, ByteCount from, ByteCount to, ByteCount startsEnd, const ScanText& text) {
    Scan scan = {{to, false, 0, 0}, Block{}, 0};
    const Block markers = each(endOfFileMarker), lineEnds = each(carriageReturn);
    // The run's three bytes; those of a shorter text, one of them twice.
    uint16_t offsets[3];
    for (uint16_t i = 0; i < 3; ++i)
        offsets[i] = static_cast<uint16_t>(text.runOffset + (i < text.length ? i : text.length - 1));
    Block folds[3], bytes[3];
    for (uint16_t i = 0; i < 3; ++i) {
        folds[i] = each(text.folds[offsets[i]]);
        bytes[i] = each(text.folded[offsets[i]]);
    }
    const auto candidatesAt = [&](ByteCount at) {
        return static_cast<Block>((blockAt(buffer + at + offsets[0]) | folds[0]) == bytes[0]) &
               static_cast<Block>((blockAt(buffer + at + offsets[1]) | folds[1]) == bytes[1]) &
               static_cast<Block>((blockAt(buffer + at + offsets[2]) | folds[2]) == bytes[2]);
    };
    // A block with a marker goes byte by byte; one with candidates, candidate by candidate.
    const auto stopsInBlock = [&](ByteCount at, Block here, Block candidates) {
        if (anySet(static_cast<Block>(here == markers))) {
            addLanes(scan);
            uint8_t lanes[blockSize];
            __builtin_memcpy(lanes, &candidates, sizeof lanes);
            return scanBytes(scan, buffer, at, at + blockSize, lanes, startsEnd, text) ? 1 : 2;
        }
        return stopsAtCandidate(scan, buffer, at, candidates, text) ? 1 : 0;
    };
    // Blocks whose every byte may start the text, up to 255 of them counted in the lanes at a
    // time; then blocks where some or none may, then the bytes left.
    const ByteCount candidatesEnd = startsEnd < to ? startsEnd : to;
    ByteCount at = from;
    while (at + blockSize <= candidatesEnd) {
        const ByteCount blocks = (candidatesEnd - at) / blockSize < 255 ? (candidatesEnd - at) / blockSize : 255;
        const ByteCount stretchEnd = at + blocks * blockSize;
        for (; at < stretchEnd; at += blockSize) {
            const Block here = blockAt(buffer + at);
            const Block candidates = candidatesAt(at);
            if (anySet(static_cast<Block>(here == markers) | candidates)) {
                const int stop = stopsInBlock(at, here, candidates);
                if (stop == 1) return withLastLineEnd(scan.result, buffer);
                if (stop == 2) continue;  // its line ends counted byte by byte
            }
            scan.lineEndLanes -= static_cast<Block>(here == lineEnds);
        }
        addLanes(scan);
    }
    for (; at + blockSize <= to; at += blockSize) {
        if (at < candidatesEnd) {
            addLanes(scan);
            if (scanBytes(scan, buffer, at, at + blockSize, nullptr, startsEnd, text))
                return withLastLineEnd(scan.result, buffer);
            continue;
        }
        const Block here = blockAt(buffer + at);
        if (anySet(static_cast<Block>(here == markers))) {
            addLanes(scan);
            if (scanBytes(scan, buffer, at, at + blockSize, nullptr, startsEnd, text))
                return withLastLineEnd(scan.result, buffer);
            continue;
        }
        scan.lineEndLanes -= static_cast<Block>(here == lineEnds);
        if (++scan.blocksInLanes == 255) addLanes(scan);
    }
    addLanes(scan);
    scanBytes(scan, buffer, at, to, nullptr, startsEnd, text);
    return withLastLineEnd(scan.result, buffer);
}
