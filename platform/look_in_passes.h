// A look through a text buffer in passes, for a platform that has a fast way to find a byte
// pair and to count line ends: the Ctrl-Z first (from markFrom on), then the places by their
// pair, each tested for the whole text, then the line ends up to where the look stops. The
// platform gives findPair(start, count, pair), the offset of the first place from start where
// the pair stands (count when none), and countLineEnds(look, buffer, from), which counts the
// line ends from `from` up to look.stop into look.
#pragma once

#include <stdint.h>

#include "platform/platform.h"

namespace platform {

template <typename FindPair, typename CountLineEnds>
BufferLook lookInPasses(const uint8_t* buffer, ByteCount from, ByteCount to, ByteCount markFrom,
                        const PlaceBytes& bytes, ByteCount placeFrom, ByteCount placeTo, FindPair findPair,
                        CountLineEnds countLineEnds) {
    BufferLook look{to, false, 0, 0, 0, to};
    if (markFrom < from) markFrom = from;
    if (markFrom < to) {
        const void* mark = __builtin_memchr(buffer + markFrom, 0x1A, static_cast<ByteCount>(to - markFrom));
        if (mark != nullptr) {
            look.stop = look.markFreeTo = static_cast<ByteCount>(static_cast<const uint8_t*>(mark) - buffer);
            look.endMark = true;
        }
    }
    // The pair's first byte is looked for from its place on, so that places come in order.
    const ByteCount firstOfPlaces = static_cast<ByteCount>(placeFrom + bytes.pairOffset);
    const ByteCount firstFrom = firstOfPlaces > from ? firstOfPlaces : from;
    const ByteCount firstOfEnd = static_cast<ByteCount>(placeTo + bytes.pairOffset);
    const ByteCount firstTo = firstOfEnd < look.stop ? firstOfEnd : look.stop;
    for (ByteCount next = firstFrom; placeFrom < placeTo && next < firstTo;) {
        const ByteCount at =
            static_cast<ByteCount>(next + findPair(buffer + next, static_cast<ByteCount>(firstTo - next), bytes.pair));
        if (at == firstTo) break;
        const ByteCount place = static_cast<ByteCount>(at - bytes.pairOffset);
        if (holdsText(buffer + place, bytes)) {
            look.stop = at;
            look.place = place;
            look.endMark = false;
            break;
        }
        next = static_cast<ByteCount>(at + 1);
    }
    countLineEnds(look, buffer, from);
    return look;
}

}  // namespace platform
