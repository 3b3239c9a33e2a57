#include "common/number_text.h"

BoundedText<11> numberText(int32_t value) {
    char digits[10];
    uint16_t count = 0;
    // Unsigned, so that the most negative value has a magnitude too.
    uint32_t magnitude = value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
    do {
        digits[count++] = static_cast<char>('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);

    BoundedText<11> text;
    if (value < 0) text.append('-');
    while (count > 0) text.append(digits[--count]);
    return text;
}
