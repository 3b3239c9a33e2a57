// Text from a module (or a path) made safe to print on a terminal.
#pragma once

#include <string>

namespace player {

// The UTF-8 text with every control character (C0, DEL, C1) and every byte that is not
// part of a well-formed UTF-8 sequence replaced by '?', so that no escape sequence, bell
// or line break hidden in the data reaches the terminal.
std::string printableText(const std::string& utf8);

// The UTF-8 text as a terminal of the character set (as nl_langinfo names it) shows it:
// unchanged in UTF-8; in another set each character as that set has it, else as an ASCII
// look-alike (a letter without its accent), else '?'. No byte of a UTF-8 sequence then
// reaches a terminal that would take it for a control code of its own.
std::string inCharacterSet(const std::string& utf8, const std::string& codeset);

}  // namespace player
