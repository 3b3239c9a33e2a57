#pragma once

#include <stdint.h>

// Asks for a text of 2 to 8 characters and scans the whole catalogue for it. Returns the
// number of hits in the result table; 0 after Esc or when nothing was found.
int16_t runSearch();
