// Whole texts between code page 437 and UTF-8.
#pragma once

#include <string>

namespace host {

std::string utf8OfCp437(const std::string& cp437);
// Characters that code page 437 lacks become '?'.
std::string cp437OfUtf8(const std::string& utf8);
// Typed text: characters that code page 437 lacks are dropped.
std::string typedCp437OfUtf8(const std::string& utf8);
void appendUtf8(std::string& out, char32_t codePoint);
// Text for a terminal that no byte of it can drive: control codes (00h-1Fh, 7Fh) become
// the PC's glyphs for them, C1 controls and broken sequences '?'.
std::string printableUtf8(const std::string& utf8);

}  // namespace host
