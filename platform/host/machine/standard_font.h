#pragma once

#include <stdint.h>

namespace host {

// The 8x16 font that the video BIOS loads into plane 2 at a mode set.
extern const uint8_t standardFont[4096];

}  // namespace host
