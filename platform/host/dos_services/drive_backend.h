// What stands behind a drive letter: a folder of the host, or a CD-ROM drive whose files
// can be reached only while a disc is loaded.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "platform/host/cdrom/disc_image.h"

namespace host {

class DriveBackend {
public:
    virtual ~DriveBackend() = default;
    // False while a CD-ROM drive has no disc or its tray is open.
    virtual bool ready() const = 0;
    // The host folder of the drive's root; meaningful only while ready and not an image.
    virtual std::filesystem::path root() const = 0;
    // While ready, the disc image whose files the drive holds instead of a folder's.
    virtual std::shared_ptr<DiscImage> image() const { return nullptr; }
    // Changes whenever another disc may be in the drive.
    virtual unsigned mediaGeneration() const { return 0; }
    // A file looked up on the drive was not found (its DOS path from the root,
    // "\MODULES\X.MOD"): a changer may bring the disc that holds it.
    virtual void notFound(const std::string&) {}
    // A file looked up on the drive was found: those not found before it are not asked for.
    virtual void found() {}
};

class FolderDrive : public DriveBackend {
public:
    explicit FolderDrive(std::filesystem::path folder) : folder_(std::move(folder)) {}
    bool ready() const override { return true; }
    std::filesystem::path root() const override { return folder_; }

private:
    std::filesystem::path folder_;
};

}  // namespace host
