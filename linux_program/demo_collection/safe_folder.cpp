/*
 * Works on files and folders by name, relative to an open directory descriptor that one object
 * owns and closes. An object is of use only after open or sub has filled it; the stored path
 * serves for messages and callers, not for finding the entries. Writing takes two steps, a
 * complete file under a temporary name and then a rename, and the kind of rename decides whether
 * an existing file may be replaced.
 */
#include "linux_program/demo_collection/safe_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace demo {

namespace fs = std::filesystem;

namespace {

// write may take only part of the bytes, so the loop goes on from where it stopped. An interrupted
// call is repeated; a result of zero counts as failure, or the loop could run forever. Empty bytes
// succeed without a call.
bool writeAll(int descriptor, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t written = write(descriptor, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return false;
        done += static_cast<size_t>(written);
    }
    return true;
}

}  // namespace

SafeFolder::~SafeFolder() {
    if (descriptor_ >= 0) close(descriptor_);
}

SafeFolder::SafeFolder(SafeFolder&& other) noexcept : descriptor_(other.descriptor_), path_(std::move(other.path_)) {
    // Without this both objects would close the same number, which might by then belong to another
    // file.
    other.descriptor_ = -1;
}

SafeFolder& SafeFolder::operator=(SafeFolder&& other) noexcept {
    // Moving an object to itself would otherwise close the descriptor it goes on using.
    if (this != &other) {
        if (descriptor_ >= 0) close(descriptor_);
        descriptor_ = other.descriptor_;
        path_ = std::move(other.path_);
        other.descriptor_ = -1;
    }
    return *this;
}

bool SafeFolder::open(const fs::path& path, std::string& error) {
    std::error_code failure;
    // A failure here is not reported, because opening the folder next decides whether it can be
    // used and gives the reason.
    fs::create_directories(path, failure);
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) {
        error = "cannot open the folder " + path.string() + ": " + std::strerror(errno);
        return false;
    }
    *this = SafeFolder();
    // The old folder is given up only once the new one is open, so a failed open leaves this
    // object as it was.
    descriptor_ = descriptor;
    path_ = path;
    return true;
}

// The name must be a single part, since only the last part of a path is kept from being a link.
// The folder passed in must be another object than this one, whose path is still needed after the
// target is cleared.
bool SafeFolder::sub(const std::string& name, SafeFolder& folder, std::string& error) const {
    if (mkdirat(descriptor_, name.c_str(), 0755) != 0 && errno != EEXIST) {
        error = "cannot make the folder " + (path_ / name).string() + ": " + std::strerror(errno);
        return false;
    }
    // A folder that was there already passes mkdirat as EEXIST, and so does a file or a link. This
    // call tells them apart and refuses both, with ENOTDIR or ELOOP.
    const int descriptor = openat(descriptor_, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor < 0) {
        error =
            (path_ / name).string() + (errno == ELOOP || errno == ENOTDIR ? " is not a folder of the demo's own"
                                                                          : ": " + std::string(std::strerror(errno)));
        return false;
    }
    folder = SafeFolder();
    folder.descriptor_ = descriptor;
    folder.path_ = path_ / name;
    return true;
}

// Looks at the entry itself, so a link is other even when its target is gone. Failures apart from
// ENOENT are other too, so a name that can't be examined is not taken for a free one.
SafeFolder::Entry SafeFolder::entry(const std::string& name) const {
    struct stat status;
    if (fstatat(descriptor_, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? Entry::missing : Entry::other;
    return S_ISREG(status.st_mode) ? Entry::file : Entry::other;
}

std::vector<std::string> SafeFolder::names() const {
    std::vector<std::string> found;
    // Opened anew because closedir closes the descriptor it was given, and so that each listing
    // starts from the beginning.
    const int descriptor = openat(descriptor_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* listing = descriptor >= 0 ? fdopendir(descriptor) : nullptr;
    if (listing == nullptr) {
        // When fdopendir fails it has not taken over the descriptor, so it must be closed here.
        if (descriptor >= 0) close(descriptor);
        return found;
    }
    while (const dirent* item = readdir(listing))
        if (std::strcmp(item->d_name, ".") != 0 && std::strcmp(item->d_name, "..") != 0) found.push_back(item->d_name);
    closedir(listing);
    return found;
}

// names gives an empty list for a folder it can't open as well, so opening is tried first and a
// failure counts as not empty.
bool SafeFolder::empty() const {
    const int descriptor = openat(descriptor_, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return false;
    close(descriptor);
    return names().empty();
}

bool SafeFolder::read(const std::string& name, std::string& bytes) const {
    bytes.clear();
    // O_NONBLOCK keeps the open from waiting for a writer if the name is a FIFO; the check on the
    // open descriptor then turns it away.
    const int descriptor = openat(descriptor_, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) return false;
    struct stat status;
    bool good = fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode);
    char buffer[4096];
    while (good) {
        const ssize_t got = ::read(descriptor, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) {
            // Zero is the end of the file, a negative result an error. After an error bytes may
            // hold the part read so far, so callers must go by the result.
            good = got == 0;
            break;
        }
        bytes.append(buffer, static_cast<size_t>(got));
    }
    close(descriptor);
    return good;
}

// The bytes under a name of their own beside the file, so that a file of the name is whole or
// not there at all, whenever the program is ended.
bool SafeFolder::writeFresh(const std::string& fresh, const std::string& shown, const std::string& bytes, int mode,
                            std::string& error) const {
    // Clears what an interrupted run left, on which O_EXCL would fail. The result isn't needed:
    // usually nothing is there, and a real obstacle shows in the next call.
    unlinkat(descriptor_, fresh.c_str(), 0);
    const int descriptor = openat(descriptor_, fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                  static_cast<mode_t>(mode));
    if (descriptor < 0) {
        error = "cannot write " + (path_ / shown).string() + ": " + std::strerror(errno);
        return false;
    }
    // The mode given to openat is reduced by the umask, 0644 to 0600 under 077, so it is set again
    // in full.
    const bool written = writeAll(descriptor, bytes) && fchmod(descriptor, static_cast<mode_t>(mode)) == 0;
    // Kept because close may change errno. The result of close counts as well, since some file
    // systems report a failed write only there.
    const int writeError = errno;
    const bool closed = close(descriptor) == 0;
    if (!written || !closed) {
        error = "cannot write " + (path_ / shown).string() + ": " + std::strerror(written ? errno : writeError);
        unlinkat(descriptor_, fresh.c_str(), 0);
        return false;
    }
    return true;
}

std::string SafeFolder::freshName(const std::string& name) { return "." + name + ".new"; }

bool SafeFolder::create(const std::string& name, const std::string& bytes, int mode, std::string& error) const {
    const std::string fresh = freshName(name);
    if (!writeFresh(fresh, name, bytes, mode, error)) return false;
    // The check for a free name and the rename are one step, so a file that appeared in the
    // meantime makes this fail with EEXIST and is kept.
    int moved = renameat2(descriptor_, fresh.c_str(), descriptor_, name.c_str(), RENAME_NOREPLACE);
    // A file system that cannot keep a name from being taken: it was missing a moment ago.
    if (moved != 0 && errno == EINVAL) moved = renameat(descriptor_, fresh.c_str(), descriptor_, name.c_str());
    if (moved != 0) {
        error = "cannot write " + (path_ / name).string() + ": " + std::strerror(errno);
        unlinkat(descriptor_, fresh.c_str(), 0);
        return false;
    }
    return true;
}

bool SafeFolder::replace(const std::string& name, const std::string& bytes, int mode, std::string& error) const {
    const std::string fresh = freshName(name);
    if (!writeFresh(fresh, name, bytes, mode, error)) return false;
    // A plain rename swaps the new file in for an old one in a single step, so readers find one or
    // the other. A folder of that name makes it fail.
    if (renameat(descriptor_, fresh.c_str(), descriptor_, name.c_str()) != 0) {
        error = "cannot write " + (path_ / name).string() + ": " + std::strerror(errno);
        unlinkat(descriptor_, fresh.c_str(), 0);
        return false;
    }
    return true;
}

// Unlike create, this has no second try with a plain rename: where RENAME_NOREPLACE is not
// supported, it fails.
bool SafeFolder::rename(const std::string& from, const std::string& to, std::string& error) const {
    if (renameat2(descriptor_, from.c_str(), descriptor_, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    error = "cannot make " + (path_ / to).string() + ": " + std::strerror(errno);
    return false;
}

void SafeFolder::removeFiles() const {
    // The names are collected before the first removal, so the listing isn't disturbed. Links and
    // subfolders stay.
    for (const std::string& name : names())
        if (entry(name) == Entry::file) unlinkat(descriptor_, name.c_str(), 0);
}

bool SafeFolder::removeFolder(const std::string& name) const {
    SafeFolder folder;
    const int descriptor = openat(descriptor_, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // A folder that does not exist counts as removed.
    if (descriptor < 0) return errno == ENOENT;
    folder.descriptor_ = descriptor;
    folder.removeFiles();
    // Works only on an empty folder, so a link or subfolder left by removeFiles makes the result
    // false, with the plain files already gone.
    return unlinkat(descriptor_, name.c_str(), AT_REMOVEDIR) == 0;
}

}  // namespace demo
