/*
 * Keeps a window's width and height in a one-line text file, bounds-checked when read back and
 * replaced through a temporary file when written.
 */
#include "platform/host/frontend/window/window_size_file.h"

#include <filesystem>
#include <fstream>

namespace host {

namespace {

// Beyond any screen, and below the smallest window that still shows the picture at all.
constexpr int largest = 16384, smallest = 64;

}  // namespace

bool readWindowSize(const std::string& path, int& width, int& height) {
    if (path.empty()) return false;
    std::ifstream file(path);
    int w = 0, h = 0;
    if (!(file >> w >> h) || w < smallest || h < smallest || w > largest || h > largest) return false;
    // Assigned only after both numbers pass, so a caller's defaults survive a missing, garbled or
    // out-of-range file.
    width = w;
    height = h;
    return true;
}

void writeWindowSize(const std::string& path, int width, int height) {
    if (path.empty()) return;
    std::error_code failure;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), failure);
    const std::string partial = path + ".new";
    {
        std::ofstream file(partial, std::ios::trunc);
        file << width << ' ' << height << '\n';
        if (!file.flush()) {
            std::filesystem::remove(partial, failure);
            return;
        }
    }
    // The block above has closed the stream by now; if the rename fails, the old file stays as it
    // was.
    std::filesystem::rename(partial, path, failure);
}

}  // namespace host
