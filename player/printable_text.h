// Text from a module (or a path) made safe to print on a terminal.
#pragma once

#include <string>

namespace player {

// The UTF-8 text with every control character (C0, DEL, C1) and every byte that is not
// part of a well-formed UTF-8 sequence replaced by '?', so that no escape sequence, bell
// or line break hidden in the data reaches the terminal.
std::string printableText(const std::string& utf8);

}  // namespace player
