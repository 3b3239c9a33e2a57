#include "platform/host/dos_services/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/platform.h"

namespace host {

namespace dosError = platform::dosError;

Files::~Files() {
    for (OpenFile& file : files_)
        if (file.descriptor >= 0) ::close(file.descriptor);
}

Files::OpenFile* Files::fileOf(int16_t handle) {
    if (handle < firstHandle || handle >= firstHandle + static_cast<int16_t>(slots)) return nullptr;
    OpenFile* file = &files_[handle - firstHandle];
    return file->inUse() ? file : nullptr;
}

uint16_t Files::open(const std::string& dosPath, int16_t& handle) {
    handle = -1;
    ResolvedPath resolved;
    uint16_t code = drives_.resolve(dosPath, PathWanted::file, resolved);
    // DOS's open has no answer "invalid drive": a file on a drive that does not exist is a
    // path not found. Only a change of drive reports the drive itself.
    if (code == dosError::invalidDrive) return dosError::pathNotFound;
    if (code != dosError::none) return code;

    unsigned slot = 0;
    while (slot < slots && files_[slot].inUse()) ++slot;
    if (slot == slots) return dosError::tooManyOpenFiles;
    const unsigned generation = drives_.backend(resolved.drive)->mediaGeneration();

    if (resolved.image) {
        files_[slot] = {-1, resolved.image, resolved.imageEntry, 0, resolved.drive, generation};
        handle = static_cast<int16_t>(firstHandle + slot);
        return dosError::none;
    }

    // Only regular files are files here: a FIFO or a device would block the open or the
    // reads for good. The open itself never waits, should the name change in between.
    struct stat status;
    if (!resolved.regularFile && (stat(resolved.hostPath.c_str(), &status) != 0 || !S_ISREG(status.st_mode)))
        return dosError::fileNotFound;
    const int descriptor = ::open(resolved.hostPath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (descriptor < 0) return errno == EMFILE || errno == ENFILE ? dosError::tooManyOpenFiles : dosError::accessDenied;
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(descriptor);
        return dosError::fileNotFound;
    }
    files_[slot] = {descriptor, nullptr, {}, 0, resolved.drive, generation};
    handle = static_cast<int16_t>(firstHandle + slot);
    return dosError::none;
}

uint16_t Files::read(int16_t handle, uint8_t* buffer, platform::ByteCount count, platform::ByteCount& got) {
    got = 0;
    OpenFile* file = fileOf(handle);
    if (file == nullptr) return dosError::invalidHandle;
    // A file of a disc that has left the drive can no longer be read.
    const DriveBackend* backend = drives_.backend(file->drive);
    if (!backend->ready() || backend->mediaGeneration() != file->mediaGeneration) return dosError::driveNotReady;
    if (file->image) {
        size_t read = 0;
        // A sector that cannot be read is a damaged disc: the drive is not ready.
        if (!file->image->read(file->entry, file->position, buffer, count, read)) return dosError::driveNotReady;
        file->position += read;
        got = static_cast<platform::ByteCount>(read);
        return dosError::none;
    }
    ssize_t result;
    do result = ::read(file->descriptor, buffer, count);
    while (result < 0 && errno == EINTR);
    if (result < 0) return dosError::readFault;
    got = static_cast<platform::ByteCount>(result);
    return dosError::none;
}

uint16_t Files::close(int16_t handle) {
    OpenFile* file = fileOf(handle);
    if (file == nullptr) return dosError::invalidHandle;
    if (file->descriptor >= 0) ::close(file->descriptor);
    *file = OpenFile();
    return dosError::none;
}

}  // namespace host
