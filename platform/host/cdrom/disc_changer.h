// A drive fed from a list of discs, each a folder or a disc image: eject opens the tray and
// takes the disc out, closing it loads the next disc of the list (after the last, the
// first again).
#pragma once

#include <filesystem>
#include <vector>

#include "platform/host/cdrom/cdrom_device.h"

namespace host {

struct Disc {
    std::filesystem::path folder;      // a disc folder,
    std::shared_ptr<DiscImage> image;  // or an image (then the folder is empty)
};

class DiscChanger : public CdromDevice {
public:
    // The first disc is loaded and the tray closed.
    explicit DiscChanger(std::vector<Disc> discs) : discs_(std::move(discs)) {}
    explicit DiscChanger(const std::vector<std::filesystem::path>& folders);

    bool ready() const override { return !trayOpen_ && loaded_ >= 0; }
    std::filesystem::path root() const override { return ready() ? discs_[loaded_].folder : std::filesystem::path(); }
    std::shared_ptr<DiscImage> image() const override { return ready() ? discs_[loaded_].image : nullptr; }
    unsigned mediaGeneration() const override { return generation_; }

    bool doorOpen() const override { return trayOpen_; }
    bool doorLocked() const override { return locked_; }
    bool discPresent() const override { return loaded_ >= 0; }
    uint8_t eject() override;
    uint8_t setLock(bool locked) override;
    uint8_t closeTray() override;

private:
    std::vector<Disc> discs_;
    int loaded_ = 0;
    int last_ = 0;
    bool trayOpen_ = false;
    bool locked_ = false;
    unsigned generation_ = 0;
};

}  // namespace host
