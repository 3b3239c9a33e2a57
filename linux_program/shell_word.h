// A text as one word of a POSIX shell command, for the lines the program writes for a user
// to run or that a shell runs.
#pragma once

#include <string>

namespace host {

// In single quotes, each quote in it written as '\''.
std::string shellWord(const std::string& text);

}  // namespace host
