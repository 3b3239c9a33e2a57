// PNG files of the VGA picture, for --png and the pictures of the README.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

// Pixels row after row as 0xRRGGBB. False with a reason when the file cannot be written.
bool writePng(const std::vector<uint32_t>& pixels, unsigned width, unsigned height, const std::string& path,
              std::string& error);

}  // namespace host
