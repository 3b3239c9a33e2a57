// The size a person last gave the window, kept in a file of one line ("WIDTH HEIGHT") so
// that the next window opens at it.
#pragma once

#include <string>

namespace host {

// False when there is no such file or it holds no sensible size.
bool readWindowSize(const std::string& path, int& width, int& height);
// Written whole or not at all; the folder is made when missing.
void writeWindowSize(const std::string& path, int width, int height);

}  // namespace host
