// Asking for the disc that the system needs: the message, the drive door, one key, and the
// drive's time to settle.
#pragma once

#include <stdint.h>

#include "common/bounded_text.h"

enum class DiscRequestResult : uint8_t { retry, cancelled };

DiscRequestResult requestDisc(int16_t column, int16_t row, const Text& message);

// Returns once the given time has passed by the clock.
void waitFor(uint8_t seconds, uint8_t hundredths);
