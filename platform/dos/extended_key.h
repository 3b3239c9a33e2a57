// Which keys the keyboard BIOS hands over as the two codes of an extended key (0, then the
// scan code): AL = 0, or AL = E0h from a key of the enhanced keyboard's own block. A typed
// character E0h (Alt and 224 on the keypad) comes with AH = 0 and stays one character.
#pragma once

#include <stdint.h>

inline bool startsExtendedKey(uint8_t character, uint8_t scanCode) {
    return character == 0 || (character == 0xE0 && scanCode != 0);
}
