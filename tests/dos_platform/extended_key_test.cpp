/*
 * Checks against a table of BIOS character and scan code pairs which keys startsExtendedKey
 * reports as extended.
 */
#include "platform/dos/extended_key.h"

#include <gtest/gtest.h>

namespace {

TEST(DosKeyboard, WhichBiosKeysBecomeTwoCodes) {
    // Character 00h is expected to count even with scan code 00h, but E0h only with a non-zero
    // one: E0h/48h is an arrow, E0h/00h a typed character.
    const struct {
        const char* what;
        uint8_t character, scanCode;
        bool extended;
    } cases[] = {
        {"an arrow of the numeric keypad", 0x00, 0x48, true},
        {"F1", 0x00, 0x3B, true},
        {"Alt+A", 0x00, 0x1E, true},
        {"AL = 0 with no scan code", 0x00, 0x00, true},
        {"an arrow of the separate block", 0xE0, 0x48, true},
        {"Page Down of the separate block", 0xE0, 0x51, true},
        {"character E0h typed as Alt+224", 0xE0, 0x00, false},
        {"a letter", 'a', 0x1E, false},
        {"Esc", 0x1B, 0x01, false},
        {"character E1h typed as Alt+225", 0xE1, 0x00, false},
        {"an accented letter", 0x82, 0x00, false},
    };
    for (const auto& c : cases) EXPECT_EQ(startsExtendedKey(c.character, c.scanCode), c.extended) << c.what;
}

}  // namespace
