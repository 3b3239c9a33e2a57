// The hits of the last search, kept until the next one.
#pragma once

#include <stdint.h>

#include "common/bounded_text.h"

constexpr int16_t resultTableSize = 800;
constexpr int16_t maximumHits = 500;

// Entries are numbered from 1; entry i lives at index i - 1. An empty entry has empty
// texts and DiscCode 0.
struct ResultTable {
    BoundedText<23> author[resultTableSize];
    BoundedText<8> name[resultTableSize];
    BoundedText<20> title[resultTableSize];
    uint8_t discCode[resultTableSize] = {};
};

extern ResultTable resultTable;
extern int16_t hitCount;
