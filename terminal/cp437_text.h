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
// The length of the well-formed UTF-8 sequence at the text's position (1 for an ASCII
// byte), with its code point; 0 where none starts, overlong forms and surrogates included.
size_t utf8SequenceAt(const std::string& text, size_t at, char32_t& codePoint);
// The one form of every text the host writes to its standard output or error: no byte of it
// can drive a terminal. Control characters (00h-1Fh, 7Fh, the C1 controls 80h-9Fh) and bytes
// of no well-formed UTF-8 sequence are shown as \xNN, byte by byte; the rest is kept.
std::string printableUtf8(const std::string& utf8);
// The same for a text of several lines: each LF is kept as the end of a line.
std::string printableLines(const std::string& utf8);

}  // namespace host
