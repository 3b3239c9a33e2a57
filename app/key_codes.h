// The key codes the screens act on, as the keyboard delivers them: a character's code, or
// for an extended key the scan code that follows its 0.
#pragma once

#include <stdint.h>

constexpr uint8_t keyBackspace = 8;
constexpr uint8_t keyEnter = 13;
constexpr uint8_t keyEsc = 27;

constexpr uint8_t scanUp = 72;
constexpr uint8_t scanPageUp = 73;
constexpr uint8_t scanDown = 80;
constexpr uint8_t scanPageDown = 81;
