// Drive letters, the current drive, one current directory per drive, and the resolution of
// DOS paths to host paths: component by component, without regard to case, and never above
// the root of the drive's folder.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/host/dos_services/drive_backend.h"

namespace host {

// What a path is resolved for: an existing file, an existing folder, or a path to be handed
// on whose last components may not exist yet.
enum class PathWanted { file, folder, maybeMissing };

struct ResolvedPath {
    unsigned drive = 0;                   // 0 = A:
    std::filesystem::path hostPath;       // the host file or folder (none on an image)
    std::vector<std::string> components;  // its DOS names below the root, upper case
    std::shared_ptr<DiscImage> image;     // the image it lies on, if any
    DiscEntry imageEntry;
    bool regularFile = false;  // a regular file of the host, by the walk's own lstat
};

class Drives {
public:
    void map(unsigned drive, std::shared_ptr<DriveBackend> backend);
    bool mapped(unsigned drive) const;
    DriveBackend* backend(unsigned drive) const;
    void setCurrentDrive(unsigned drive) { currentDrive_ = drive; }
    unsigned currentDrive() const { return currentDrive_; }

    // Resolves a path to an existing file or folder. Returns a dosError code: fileNotFound or
    // pathNotFound for a name not found, invalidDrive for a drive that is not mapped,
    // driveNotReady for a CD-ROM drive that is not ready.
    uint16_t resolve(const std::string& dosPath, PathWanted wanted, ResolvedPath& resolved);
    // What resolve says of each name in the folder, asked as a file, all at one time: the folder
    // is looked up and listed once, and a regular file the listing names needs no lookup of its
    // own (the modules of one folder, looked for one after another).
    void resolveFiles(const std::string& dosFolder, const std::vector<std::string>& names,
                      std::vector<uint16_t>& codes);
    // Like resolve, for a path whose last components may not exist yet (the player's
    // arguments): what exists is matched without regard to case, the rest is kept as given.
    bool hostPathOf(const std::string& dosPath, std::filesystem::path& hostPath);

    // "D:\MODULES\X" or "D:\" for the current drive.
    std::string currentDirectory();
    uint16_t changeDirectory(const std::string& dosPath);
    // The host folder of the current drive's current directory (its root when that is gone).
    std::filesystem::path currentHostFolder();

private:
    // A folder of the host met on the last walk, with no link on the way to it.
    struct KnownFolder {
        std::string name;  // its DOS name, upper case
        std::string hostPath;
        dev_t device;
        ino_t inode;
    };
    struct Drive {
        std::shared_ptr<DriveBackend> backend;
        std::vector<std::string> current;  // DOS names below the root
        unsigned mediaGeneration = 0;
        std::string knownRoot;  // the host folder knownFolders lie in
        std::vector<KnownFolder> knownFolders;
    };

    Drive drives_[26];
    unsigned currentDrive_ = 2;

    Drive* driveOf(const std::string& dosPath, unsigned& drive, size_t& rest);
    void forgetDirectoryOnMediaChange(Drive& drive);
    uint16_t walk(Drive& drive, unsigned driveNumber, const std::string& path, size_t rest, PathWanted wanted,
                  ResolvedPath& resolved);
    static uint16_t walkImage(const std::shared_ptr<DiscImage>& image, const std::vector<std::string>& names,
                              bool wantDirectory, ResolvedPath& resolved);
};

}  // namespace host
