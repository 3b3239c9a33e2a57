// The player needs a host file: a module on a disc image is copied, under its own name,
// into a private folder (mode 0700) for the length of one play. The folder is made at the
// first copy and removed when the program ends, also when a signal ends it.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/host/cdrom/disc_image.h"

namespace host {

class PlayerCopies {
public:
    PlayerCopies() = default;
    ~PlayerCopies();
    PlayerCopies(const PlayerCopies&) = delete;
    PlayerCopies& operator=(const PlayerCopies&) = delete;

    // The host path of a copy of the image's file; false when it cannot be made.
    bool copy(DiscImage& image, const DiscEntry& file, std::filesystem::path& copyPath);
    // Deletes the copies of the play that has ended.
    void removeCopies();
    // Removes the copies and the folder; done at the end of the program.
    void removeFolder();

    // Where the folder is made: $XDG_RUNTIME_DIR, else $TMPDIR, else /tmp.
    static std::filesystem::path baseFolder();
    const std::filesystem::path& folder() const { return folder_; }

private:
    std::filesystem::path folder_;
    std::vector<std::string> copies_;

    bool makeFolder();
};

}  // namespace host
