/*
 * Reads a file in pieces of up to 4096 bytes until its end or the limit, trying again when a
 * signal interrupts a read.
 */
#include "platform/host/text/small_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace host {

bool readSmallFile(const std::filesystem::path& path, size_t largest, std::string& bytes) {
    bytes.clear();
    const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (descriptor < 0) return false;
    char piece[4096];
    bool failed = false;
    while (bytes.size() < largest) {
        const ssize_t got = ::read(descriptor, piece, sizeof piece);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) failed = true;
        if (got <= 0) break;
        bytes.append(piece, static_cast<size_t>(got));
    }
    close(descriptor);
    // The last piece may overshoot: with a limit of 5000, two full pieces bring 8192 bytes.
    if (bytes.size() > largest) bytes.resize(largest);
    return !failed;
}

}  // namespace host
