#include "platform/host/cdrom/disc_changer.h"

namespace host {

DiscChanger::DiscChanger(const std::vector<std::filesystem::path>& folders) {
    for (const std::filesystem::path& folder : folders) discs_.push_back({folder, nullptr});
}

uint8_t DiscChanger::eject() {
    if (locked_) return deviceError::generalFailure;
    if (loaded_ >= 0) last_ = loaded_;
    loaded_ = -1;
    trayOpen_ = true;
    ++generation_;
    return deviceError::none;
}

uint8_t DiscChanger::setLock(bool locked) {
    locked_ = locked;
    return deviceError::none;
}

uint8_t DiscChanger::closeTray() {
    if (!trayOpen_) return deviceError::none;
    trayOpen_ = false;
    loaded_ = static_cast<int>((last_ + 1) % static_cast<int>(discs_.size()));
    ++generation_;
    return deviceError::none;
}

}  // namespace host
