#include "platform/host/dos_services/player_copies.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/host/signals.h"

namespace host {

namespace fs = std::filesystem;

namespace {

constexpr const char* folderPrefix = "quorvista-play-";
// No module of the collection comes near 16 MB (31 samples of 128 KB and 128 patterns make
// about 5 MB); a file that claims more is a broken or crafted image, and the places are often
// memory.
constexpr uint64_t largestCopy = 64ull << 20;

// The folders and copies, kept where a signal handler may reach them: plain arrays, each
// entry filled in before it is counted. Every file is reached through its folder's
// descriptor, so a folder swapped for a link cannot send a copy elsewhere.
struct Place {
    int parent = -1;  // the place itself
    int folder = -1;  // our folder in it
    char name[64] = {};
    fs::path path;  // for the player; never read on the way out
};
constexpr int placeLimit = 3;
Place madePlaces[placeLimit];
int placeIndex[placeLimit] = {-1, -1, -1};  // the place of each folder made, by order made
volatile sig_atomic_t placesMade = 0;

struct Copy {
    int folder = -1;
    char name[256] = {};
};
// A tail of 126 characters names at most 42 files.
constexpr int copyLimit = 64;
Copy copies[copyLimit];
volatile sig_atomic_t copiesMade = 0;

void removeCopiesNow() {
    while (copiesMade > 0) {
        const Copy& copy = copies[copiesMade - 1];
        unlinkat(copy.folder, copy.name, 0);
        copiesMade = copiesMade - 1;
    }
}

void removeFoldersNow() {
    removeCopiesNow();
    while (placesMade > 0) {
        Place& place = madePlaces[placeIndex[placesMade - 1]];
        unlinkat(place.parent, place.name, AT_REMOVEDIR);
        close(place.folder);
        close(place.parent);
        place.folder = place.parent = -1;
        placesMade = placesMade - 1;
    }
}

// The second step of the way out.
void removeOnTheWayOut(int, bool) { removeFoldersNow(); }

// The folder of the place, made when there is none yet; false with the reason.
bool folderIn(int index, const fs::path& where, std::string& reason) {
    Place& place = madePlaces[index];
    if (place.folder >= 0) return true;
    const int parent = open(where.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (parent < 0) {
        reason = std::strerror(errno);
        return false;
    }
    std::string path = (where / (folderPrefix + std::to_string(getpid()) + "-XXXXXX")).string();
    // mkdtemp makes the folder with mode 0700; that it is still ours is checked on opening.
    if (mkdtemp(path.data()) == nullptr) {
        reason = std::strerror(errno);
        close(parent);
        return false;
    }
    const std::string name = fs::path(path).filename().string();
    const int folder = openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat status;
    if (folder < 0 || fstat(folder, &status) != 0 || status.st_uid != getuid() || (status.st_mode & 077) != 0) {
        reason = folder < 0 ? std::strerror(errno) : "the folder made is not ours alone";
        if (folder >= 0) close(folder);
        close(parent);
        return false;
    }
    place.parent = parent;
    place.folder = folder;
    std::strncpy(place.name, name.c_str(), sizeof place.name - 1);
    place.path = path;
    placeIndex[placesMade] = index;
    placesMade = placesMade + 1;
    signals::setCleanup(signals::Step::copies, removeOnTheWayOut);
    return true;
}

enum class CopyResult { made, placeFailed, sourceFailed };

// False, with the reason, when the folder's file system has less room than the copy needs.
bool roomFor(int folder, uint64_t size, std::string& reason) {
    struct statvfs space;
    if (fstatvfs(folder, &space) != 0) return true;
    const uint64_t free = static_cast<uint64_t>(space.f_bavail) * space.f_frsize;
    if (size <= free) return true;
    reason = "no room for " + std::to_string(size) + " bytes, " + std::to_string(free) + " free";
    return false;
}

CopyResult copyInto(int folder, DiscImage& image, const DiscEntry& file, std::string& reason) {
    const int descriptor =
        openat(folder, file.name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor < 0) {
        reason = std::strerror(errno);
        return CopyResult::placeFailed;
    }
    Copy& copy = copies[copiesMade];
    copy.folder = folder;
    std::strncpy(copy.name, file.name.c_str(), sizeof copy.name - 1);
    copiesMade = copiesMade + 1;

    CopyResult result = CopyResult::made;
    uint8_t buffer[64 * 1024];
    for (uint64_t offset = 0; offset < file.size && result == CopyResult::made;) {
        size_t got = 0;
        if (!image.read(file, offset, buffer, sizeof buffer, got) || got == 0) {
            reason = "a sector of the disc image cannot be read";
            result = CopyResult::sourceFailed;
            break;
        }
        for (size_t written = 0; written < got;) {
            const ssize_t count = write(descriptor, buffer + written, got - written);
            if (count < 0 && errno == EINTR) continue;
            if (count <= 0) {
                reason = count < 0 ? std::strerror(errno) : "nothing could be written";
                result = CopyResult::placeFailed;
                break;
            }
            written += static_cast<size_t>(count);
        }
        offset += got;
    }
    if (close(descriptor) != 0 && result == CopyResult::made) {
        reason = std::strerror(errno);
        result = CopyResult::placeFailed;
    }
    if (result != CopyResult::made) {
        copiesMade = copiesMade - 1;
        unlinkat(folder, copy.name, 0);
    }
    return result;
}

// The process id a folder name of ours records, 0 when the name is not one of ours.
pid_t recordedProcess(const char* name) {
    const size_t prefix = std::strlen(folderPrefix);
    if (std::strncmp(name, folderPrefix, prefix) != 0) return 0;
    char* end = nullptr;
    const long id = std::strtol(name + prefix, &end, 10);
    if (end == name + prefix || *end != '-' || std::strlen(end + 1) != 6 || id <= 0) return 0;
    return static_cast<pid_t>(id);
}

// Empties the folder through its descriptor and removes it; only plain files are ours to take.
void removeStaleFolder(int parent, const char* name) {
    const int folder = openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) return;
    struct stat status;
    DIR* listing = fstat(folder, &status) == 0 && status.st_uid == getuid() ? fdopendir(folder) : nullptr;
    if (listing == nullptr) {
        close(folder);
        return;
    }
    while (const dirent* item = readdir(listing)) {
        struct stat entry;
        if (fstatat(folder, item->d_name, &entry, AT_SYMLINK_NOFOLLOW) == 0 && !S_ISDIR(entry.st_mode))
            unlinkat(folder, item->d_name, 0);
    }
    closedir(listing);
    unlinkat(parent, name, AT_REMOVEDIR);
}

// Removes the private folders, in every place, of our own runs that are gone: ours by owner,
// by name and by a process id in the name that no longer runs.
void sweepStale() {
    for (const fs::path& place : PlayerCopies::places()) {
        const int parent = open(place.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (parent < 0) continue;
        const int listed = dup(parent);
        DIR* listing = listed >= 0 ? fdopendir(listed) : nullptr;
        if (listing == nullptr && listed >= 0) close(listed);
        while (listing != nullptr) {
            const dirent* item = readdir(listing);
            if (item == nullptr) break;
            const pid_t owner = recordedProcess(item->d_name);
            struct stat status;
            if (owner == 0 || owner == getpid() || fstatat(parent, item->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0 ||
                !S_ISDIR(status.st_mode) || status.st_uid != getuid())
                continue;
            if (kill(owner, 0) != 0 && errno == ESRCH) removeStaleFolder(parent, item->d_name);
        }
        if (listing != nullptr) closedir(listing);
        close(parent);
    }
}

}  // namespace

PlayerCopies::~PlayerCopies() { removeFolder(); }

std::vector<fs::path> PlayerCopies::places() {
    std::vector<fs::path> found;
    // Each place once: TMPDIR is often /tmp itself.
    const auto add = [&found](const fs::path& place) {
        if (std::find(found.begin(), found.end(), place) == found.end()) found.push_back(place);
    };
    for (const char* variable : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
        const char* value = std::getenv(variable);
        if (value != nullptr && value[0] == '/') add(value);
    }
    add("/tmp");
    return found;
}

bool PlayerCopies::copy(DiscImage& image, const DiscEntry& file, fs::path& copyPath) {
    failure_.clear();
    if (file.name.empty() || file.name == "." || file.name == ".." || file.name.find('/') != std::string::npos) {
        failure_ = "the disc image names a file \"" + file.name + "\"";
        return false;
    }
    if (file.size > largestCopy) {
        failure_ = "cannot copy " + file.name + " for the player: the disc image gives it " +
                   std::to_string(file.size) + " bytes, more than any module has (at most " +
                   std::to_string(largestCopy >> 20) + " MB are copied)";
        return false;
    }
    if (copiesMade >= copyLimit) {
        failure_ = "too many files to copy for one play";
        return false;
    }
    // Swept here rather than at start, which a listing of /tmp would slow: only a run that
    // copies makes a folder beside the old ones.
    if (!swept_) {
        sweepStale();
        swept_ = true;
    }
    const std::vector<fs::path> tried = places();
    std::string reasons;
    for (size_t index = 0; index < tried.size() && index < placeLimit; ++index) {
        std::string reason;
        if (folderIn(static_cast<int>(index), tried[index], reason) &&
            roomFor(madePlaces[index].folder, file.size, reason)) {
            const CopyResult result = copyInto(madePlaces[index].folder, image, file, reason);
            if (result == CopyResult::made) {
                copyPath = madePlaces[index].path / file.name;
                return true;
            }
            if (result == CopyResult::sourceFailed) {
                failure_ = "cannot copy " + file.name + " from the disc image: " + reason;
                return false;
            }
        }
        reasons += (reasons.empty() ? "" : "; ") + tried[index].string() + ": " + reason;
    }
    failure_ = "cannot copy " + file.name + " for the player (" + reasons + ")";
    return false;
}

void PlayerCopies::removeCopies() { removeCopiesNow(); }

void PlayerCopies::removeFolder() { removeFoldersNow(); }

}  // namespace host
