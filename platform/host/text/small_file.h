// A small text file read whole, such as a cue sheet or the mount table.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

namespace host {

// Its bytes up to largest, read to its end (a file of /proc tells no size beforehand); false
// when it cannot be opened or read. Opened without waiting, should it be a FIFO.
bool readSmallFile(const std::filesystem::path& path, size_t largest, std::string& bytes);

}  // namespace host
