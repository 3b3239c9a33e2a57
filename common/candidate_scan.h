// The scan of a read buffer for a text: each platform's fastest way through the bytes. The
// core's portable one serves every platform but DOS, which has its string instructions.
#pragma once

#include <stdint.h>

#include "platform/platform.h"

// A text as the scan looks for it: each byte with its fold set (20h for a letter, so that a
// capital is its small letter; 0 for any other byte); where in it stand the three bytes side
// by side (all of a shorter text) that a sample of the catalogue holds least often together,
// which a scan looks for first; and the two bytes that the sample holds least often, for a
// scan that looks for one and then the other. How often the sample holds them tells a scan
// whether its way of looking pays.
struct ScanText {
    uint16_t length;
    uint8_t folded[255], folds[255];
    uint16_t runOffset;
    uint16_t rarest, nextRarest;  // the same for a text of one
    uint16_t sampleSize;
    uint16_t runPlaces;
    uint16_t runPairPlaces;  // places of the run's first two bytes and of its last two
    uint16_t rarestPlaces;
    uint16_t pairPlaces;  // places of the rarest byte with the next rarest at its distance
    // The catalogue made the scan stop more often than the sample foretold: a scan with ways
    // of different costs takes the one whose cost does not depend on the bytes.
    bool sampleMisled;
};

inline bool textAt(const uint8_t* at, const ScanText& text) {
    for (uint16_t i = 0; i < text.length; ++i)
        if ((at[i] | text.folds[i]) != text.folded[i]) return false;
    return true;
}

// Where a scan stopped, and the line ends (CRs) before it.
struct BufferScan {
    platform::ByteCount stop;         // the end-of-file marker or the text's start; the end when none
    bool endOfFileMarker;             // the stop is a Ctrl-Z
    platform::ByteCount lineEnds;     // the CRs from the scan's start up to the stop
    platform::ByteCount lastLineEnd;  // the offset of the last of them, when there is one
    platform::ByteCount misses = 0;   // the places looked at in vain, by a scan that counts them
};

// Scans the bytes from `from` up to `to` for the first end-of-file marker, or the first start
// from `from` up to startsEnd where the text stands, whichever comes first. The text's bytes
// at every start are in the buffer, and none holds a CR or a marker.
BufferScan scanBuffer(const uint8_t* buffer, platform::ByteCount from, platform::ByteCount to,
                      platform::ByteCount startsEnd, const ScanText& text);
