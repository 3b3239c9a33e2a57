// Code page 437 and Unicode, both ways.
#pragma once

#include <stdint.h>

namespace host {

// The Unicode code point of a code page 437 character (00h gives U+0000).
char32_t unicodeOfCp437(uint8_t code);
// The code page 437 character of a code point; false when the code page has none.
bool cp437OfUnicode(char32_t codePoint, uint8_t& code);

}  // namespace host
