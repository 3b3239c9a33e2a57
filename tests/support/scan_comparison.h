// The search's scan beside the reference scan, on the open catalogue and from the same
// screen: the result table, the hit count, and every byte written to the text screen with
// every read of the catalogue among them, in order, must be the same.
#pragma once

#include <string>

#include "common/bounded_text.h"

namespace testing_support {

// "" when the two scans for the text agree; otherwise what differs. Each scan keeps its own
// figures of the line before from one call to the next, so a sequence of calls also
// compares what one search leaves to the next.
std::string compareScans(const Text& text);

}  // namespace testing_support
