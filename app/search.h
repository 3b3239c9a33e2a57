#pragma once

#include <stdint.h>

#include "common/bounded_text.h"

// Asks for a text of 2 to 8 characters and scans the whole catalogue for it. Returns the
// number of hits in the result table; 0 after Esc or when nothing was found.
int16_t runSearch();
// The scan that runSearch starts once the text is typed: fills the result table and
// hitCount with the lines that hold the text, and shows the figures as it goes.
void scanCatalogue(const Text& text);
