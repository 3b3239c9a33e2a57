/*
 * Keeps the drive's state as a disc index, a tray flag and a generation that rises at each change.
 * Eject remembers the disc taken out, and closeTray picks the next one from it and from the paths
 * looked for in vain.
 */
#include "platform/host/cdrom/disc_changer.h"

#include <algorithm>

#include "platform/host/dos_services/drives.h"

namespace host {

namespace {

// Looked up as the system would, with the disc alone in a drive of its own.
bool discHolds(const Disc& disc, const std::string& path) {
    // A changer made for this one lookup, so the real drive's state and list of misses stay as
    // they are.
    Drives drives;
    drives.map(3, std::make_shared<DiscChanger>(std::vector<Disc>{disc}));
    ResolvedPath resolved;
    return drives.resolve("D:" + path, PathWanted::file, resolved) == 0;
}

}  // namespace

DiscChanger::DiscChanger(const std::vector<std::filesystem::path>& folders, ChangerOrder order) : order_(order) {
    for (const std::filesystem::path& folder : folders) discs_.push_back({folder, nullptr});
}

void DiscChanger::notFound(const std::string& path) {
    // Enough for every file one request looks for: random play's looks for one a disc.
    constexpr size_t kept = 8;
    if (std::find(lookedForInVain_.begin(), lookedForInVain_.end(), path) != lookedForInVain_.end()) return;
    if (lookedForInVain_.size() == kept) lookedForInVain_.erase(lookedForInVain_.begin());
    lookedForInVain_.push_back(path);
}

uint8_t DiscChanger::eject() {
    if (locked_) return deviceError::generalFailure;
    // Ejecting an empty drive keeps the earlier value, and so the turn.
    if (loaded_ >= 0) last_ = loaded_;
    loaded_ = -1;
    trayOpen_ = true;
    ++generation_;
    // The tray must already be marked open here, or closeTray would return without loading.
    if (order_ == ChangerOrder::asked) return closeTray();
    return deviceError::none;
}

uint8_t DiscChanger::setLock(bool locked) {
    locked_ = locked;
    return deviceError::none;
}

int DiscChanger::discToLoad() const {
    const int count = static_cast<int>(discs_.size());
    if (order_ == ChangerOrder::asked)
        for (int step = 1; step <= count; ++step) {
            // The disc just ejected is tried last: with 3 discs and last_ 1, the order is 2, 0, 1.
            const int disc = (last_ + step) % count;
            for (const std::string& path : lookedForInVain_)
                if (discHolds(discs_[disc], path)) return disc;
        }
    return (last_ + 1) % count;
}

uint8_t DiscChanger::closeTray() {
    if (!trayOpen_) return deviceError::none;
    trayOpen_ = false;
    loaded_ = discToLoad();
    // Cleared only after discToLoad has read it.
    lookedForInVain_.clear();
    ++generation_;
    return deviceError::none;
}

}  // namespace host
