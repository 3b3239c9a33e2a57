/*
 * Reads a regular file whole into a string, up to a size limit, and words a reason for each
 * refusal. The type is checked by path before opening and again on the open descriptor, since the
 * path may lead to something else by then. When the file cannot be opened or fails the second
 * check, the caller's bytes stay as they were; after a read error or an excess they hold what was
 * read.
 */
#include "platform/host/text/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace host {

namespace fs = std::filesystem;

bool isRegularFile(const fs::path& path, std::string& reason) {
    struct stat status;
    // stat follows symbolic links, so a link to a regular file passes.
    if (stat(path.c_str(), &status) != 0) {
        reason = std::string("cannot be read (") + std::strerror(errno) + ")";
        return false;
    }
    if (S_ISREG(status.st_mode)) return true;
    reason = S_ISFIFO(status.st_mode)   ? "is a FIFO, not a file"
             : S_ISCHR(status.st_mode)  ? "is a character device, not a file"
             : S_ISBLK(status.st_mode)  ? "is a block device, not a file"
             : S_ISSOCK(status.st_mode) ? "is a socket, not a file"
                                        : "is not a regular file";
    return false;
}

bool readRegularFile(const fs::path& path, off_t largest, std::string& bytes, std::string& reason) {
    if (!isRegularFile(path, reason)) return false;
    const int descriptor = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    struct stat status;
    if (descriptor < 0 || fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        reason = descriptor < 0 ? std::string("cannot be read (") + std::strerror(errno) + ")" : "is no longer a file";
        if (descriptor >= 0) close(descriptor);
        return false;
    }
    // Straight into the string: first as much as the file says it holds and a byte more, to
    // meet its end; then, should it have grown, 64 KB more at a time.
    bytes.assign(static_cast<size_t>(status.st_size < largest ? status.st_size : largest) + 1, '\0');
    size_t filled = 0;
    ssize_t got = 0;
    // Reading goes on until the limit is passed, not just reached; that is how a file that is too
    // large is told from one that fits exactly.
    while (static_cast<off_t>(filled) <= largest) {
        if (filled == bytes.size()) bytes.resize(filled + (1 << 16));
        got = read(descriptor, bytes.data() + filled, bytes.size() - filled);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        filled += static_cast<size_t>(got);
    }
    // Kept before close(), which may change errno.
    const int failure = errno;
    close(descriptor);
    // Cuts off the zero bytes that no read filled.
    bytes.resize(filled);
    if (got < 0) {
        reason = std::string("cannot be read (") + std::strerror(failure) + ")";
        return false;
    }
    if (static_cast<off_t>(bytes.size()) > largest) {
        reason = "is larger than " + std::to_string(largest >> 10) + " KB, which none of its kind is";
        return false;
    }
    return true;
}

}  // namespace host
