// The search's scan as it was first written, line by line: every line read into a Text,
// upper-cased whole and searched. The scan in the read buffer must give what this gives:
// the same result table and hit count, and the same figures drawn in the same order.
#pragma once

#include "common/bounded_text.h"

namespace testing_support {

// Scans the open catalogue for the text as the search does once Enter is pressed. Its
// figures of the line before are its own, kept from one call to the next as the search
// keeps them.
void referenceScan(const Text& searchText);

}  // namespace testing_support
