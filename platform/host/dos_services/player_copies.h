// The player needs a host file: a module on a disc image is copied, under its own name,
// into a private folder (mode 0700) for the length of one play. The folder is made at the
// first copy, in the first place that takes it ($XDG_RUNTIME_DIR, $TMPDIR, /tmp), and removed
// when the program ends, also when a signal ends it. Its name records our process id, so that
// a later run, at its first copy, can sweep away the folder of a run that was killed outright.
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

    // The host path of a copy of the image's file; false when it cannot be made anywhere,
    // with the reason in failure().
    bool copy(DiscImage& image, const DiscEntry& file, std::filesystem::path& copyPath);
    const std::string& failure() const { return failure_; }
    // Deletes the copies of the play that has ended.
    void removeCopies();
    // Removes the copies and the folders; done at the end of the program.
    void removeFolder();

    // The places tried, in order: $XDG_RUNTIME_DIR and $TMPDIR when absolute, then /tmp.
    static std::vector<std::filesystem::path> places();

private:
    std::string failure_;
    bool swept_ = false;  // the folders of runs that are gone, at the first copy
};

}  // namespace host
