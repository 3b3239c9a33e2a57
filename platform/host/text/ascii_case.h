// Letter case of ASCII only: DOS names compare this way, and so do the words of a cue sheet.
#pragma once

#include <string>

namespace host {

std::string upperAscii(std::string text);
std::string lowerAscii(std::string text);

}  // namespace host
