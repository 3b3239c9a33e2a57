#pragma once

#include <stdint.h>

#include "common/bounded_text.h"

// The decimal text of a value, with no leading zeros or blanks.
BoundedText<11> numberText(int32_t value);
