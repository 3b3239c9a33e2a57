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
BufferLook lookInPasses(const uint8_t* buffer, uint16_t from, uint16_t to, uint16_t markFrom, const PlaceBytes& bytes,
                        uint16_t placeFrom, uint16_t placeTo, FindPair findPair, CountLineEnds countLineEnds) {
    BufferLook look{to, false, 0, 0, 0, to};
    if (markFrom < from) markFrom = from;
    if (markFrom < to) {
        const void* mark = __builtin_memchr(buffer + markFrom, 0x1A, static_cast<uint16_t>(to - markFrom));
        if (mark != nullptr) {
            look.stop = look.markFreeTo = static_cast<uint16_t>(static_cast<const uint8_t*>(mark) - buffer);
            look.endMark = true;
        }
    }
    // The pair's first byte is looked for from its place on, so that places come in order.
    const uint16_t firstOfPlaces = static_cast<uint16_t>(placeFrom + bytes.pairOffset);
    const uint16_t firstFrom = firstOfPlaces > from ? firstOfPlaces : from;
    const uint16_t firstOfEnd = static_cast<uint16_t>(placeTo + bytes.pairOffset);
    const uint16_t firstTo = firstOfEnd < look.stop ? firstOfEnd : look.stop;
    for (uint16_t next = firstFrom; placeFrom < placeTo && next < firstTo;) {
        const uint16_t at =
            static_cast<uint16_t>(next + findPair(buffer + next, static_cast<uint16_t>(firstTo - next), bytes.pair));
        if (at == firstTo) break;
        const uint16_t place = static_cast<uint16_t>(at - bytes.pairOffset);
        if (holdsText(buffer + place, bytes)) {
            look.stop = at;
            look.place = place;
            look.endMark = false;
            break;
        }
        next = static_cast<uint16_t>(at + 1);
    }
    countLineEnds(look, buffer, from);
    return look;
}

}  // namespace platform
