// Scan codes of the PC's two-code keys, which the key decoder delivers after a 0.
#pragma once

#include <cstdint>

namespace host::scanCode {
constexpr uint8_t f1 = 59;  // F1 to F10 are 59 to 68
constexpr uint8_t home = 71;
constexpr uint8_t up = 72;
constexpr uint8_t pageUp = 73;
constexpr uint8_t left = 75;
constexpr uint8_t right = 77;
constexpr uint8_t end = 79;
constexpr uint8_t down = 80;
constexpr uint8_t pageDown = 81;
constexpr uint8_t insert = 82;
constexpr uint8_t del = 83;
}  // namespace host::scanCode
