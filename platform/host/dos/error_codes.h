// DOS input/output error codes as the program sees them.
#pragma once

#include <cstdint>

namespace host::dosError {

constexpr uint16_t none = 0;
constexpr uint16_t fileNotFound = 2;
constexpr uint16_t pathNotFound = 3;
constexpr uint16_t tooManyOpenFiles = 4;
constexpr uint16_t accessDenied = 5;
constexpr uint16_t invalidHandle = 6;
constexpr uint16_t invalidDrive = 15;
// A device failure is 150 plus the device's own code; 2 is "drive not ready".
constexpr uint16_t driveNotReady = 152;
constexpr uint16_t readFault = 160;

}  // namespace host::dosError
