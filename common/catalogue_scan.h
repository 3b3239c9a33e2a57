// The search's scan of a text file: lines are made out only where the text stands.
#pragma once

#include <stdint.h>

#include "common/bounded_text.h"
#include "common/candidate_scan.h"
#include "common/text_file.h"

// A text as the search looks for it: made from its letters as capitals, each of which matches
// its small letter too; every other character only itself.
struct SoughtText {
    ScanText scan;
    bool onNoLine;  // it holds a line end or an end-of-file marker, which no line does
    bool chosen;    // the catalogue's first bytes have told what to look for first
    // What the scans so far went through, and the places they looked at in vain.
    uint32_t bytesScanned, misses;
};
SoughtText soughtTextOf(const Text& upperText);

// Reads on to the first line that holds the text within its first 255 characters, testing
// the lines in the buffer itself: only that line becomes a Text. Stops at that line (found,
// the line in line, the file behind it), at the end of the file, or before the next read;
// linesPassed counts the lines before, none of which held it. The reads are those that
// reading line by line makes, each at the same line.
uint16_t findLineHolding(TextFile& file, SoughtText& text, platform::ByteCount& linesPassed, Text& line, bool& found);
