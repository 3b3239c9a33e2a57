#include "platform/host/frontend/png_file.h"

namespace host {

// The browser's program has no PNG library; the Linux program writes the pictures.
bool writePng(const std::vector<uint32_t>&, unsigned, unsigned, const std::string& path, std::string& error) {
    error = "cannot write " + path + ": this program writes no PNG pictures (the Linux program does)";
    return false;
}

}  // namespace host
