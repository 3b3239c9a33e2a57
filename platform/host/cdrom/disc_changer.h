// A drive fed from a list of discs, each a folder or a disc image. In turn (a cartridge
// changer): eject opens the tray and takes the disc out, closing it loads the next disc of
// the list (after the last, the first again). As asked (the host program's default): the
// changer knows the files looked for in vain since the last one found, and closes its tray
// by itself once the disc is out, on the next disc in turn that holds one of them, else on
// the next in turn. One eject then brings the disc the system asks for, and a request for
// any disc of the collection (random play's, which looks for one file of each) brings
// them in turn.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/host/cdrom/cdrom_device.h"

namespace host {

struct Disc {
    std::filesystem::path folder;      // a disc folder,
    std::shared_ptr<DiscImage> image;  // or an image (then the folder is empty)
};

enum class ChangerOrder { inTurn, asked };

class DiscChanger : public CdromDevice {
public:
    // The first disc is loaded and the tray closed.
    explicit DiscChanger(std::vector<Disc> discs, ChangerOrder order = ChangerOrder::inTurn)
        : discs_(std::move(discs)), order_(order) {}
    explicit DiscChanger(const std::vector<std::filesystem::path>& folders, ChangerOrder order = ChangerOrder::inTurn);

    bool ready() const override { return !trayOpen_ && loaded_ >= 0; }
    std::filesystem::path root() const override { return ready() ? discs_[loaded_].folder : std::filesystem::path(); }
    std::shared_ptr<DiscImage> image() const override { return ready() ? discs_[loaded_].image : nullptr; }
    unsigned mediaGeneration() const override { return generation_; }
    void notFound(const std::string& path) override;
    void found() override { lookedForInVain_.clear(); }

    bool doorOpen() const override { return trayOpen_; }
    bool doorLocked() const override { return locked_; }
    bool discPresent() const override { return loaded_ >= 0; }
    uint8_t eject() override;
    uint8_t setLock(bool locked) override;
    uint8_t closeTray() override;

    // The disc loaded (0 for the first of the list), -1 while the tray is empty.
    int loaded() const { return loaded_; }

private:
    std::vector<Disc> discs_;
    ChangerOrder order_;
    int loaded_ = 0;
    int last_ = 0;
    bool trayOpen_ = false;
    bool locked_ = false;
    unsigned generation_ = 0;
    // From the root ("\MODULES\X.MOD"), each once, the latest few.
    std::vector<std::string> lookedForInVain_;

    int discToLoad() const;
};

}  // namespace host
