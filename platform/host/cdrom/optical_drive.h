// A real optical drive of the host: door state, eject, lock and close through the kernel's
// CD-ROM ioctls; its files through the folder where the disc is mounted, or, with no mount,
// read from the device itself.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/host/cdrom/cdrom_device.h"

namespace host {

// The kernel's CD-ROM calls, behind an interface so that tests can stand in for a drive.
class OpticalDriveControl {
public:
    enum class State { noInformation, noDisc, trayOpen, notReady, discReady };
    virtual ~OpticalDriveControl() = default;
    virtual State state() = 0;
    virtual bool eject() = 0;
    virtual bool lockDoor(bool locked) = 0;
    virtual bool closeTray() = 0;
    // True once after the kernel saw another disc come in (or the disc go).
    virtual bool mediaChanged() = 0;
};

// The device node opened for the CD-ROM ioctls; null with a reason when it cannot be.
std::unique_ptr<OpticalDriveControl> openLinuxCdrom(const std::string& device, std::string& error);

// The folder where the device is mounted according to the mount table ("" when it is not).
std::string mountPointOf(const std::string& device, const std::string& mountTable);

// Reads the file system of the disc in the device; null when there is none to read.
typedef std::function<std::shared_ptr<DiscImage>(const std::string& device)> DiscReader;
std::shared_ptr<DiscImage> readDiscOfDevice(const std::string& device);

class OpticalDrive : public CdromDevice {
public:
    OpticalDrive(std::unique_ptr<OpticalDriveControl> control, std::string device,
                 std::string mountTable = "/proc/self/mounts", DiscReader readDisc = readDiscOfDevice);

    bool ready() const override;
    std::filesystem::path root() const override;
    std::shared_ptr<DiscImage> image() const override;
    unsigned mediaGeneration() const override;

    bool doorOpen() const override;
    bool doorLocked() const override { return locked_; }
    bool discPresent() const override;
    uint8_t eject() override;
    uint8_t setLock(bool locked) override;
    uint8_t closeTray() override;

private:
    std::unique_ptr<OpticalDriveControl> control_;
    std::string device_;
    std::string mountTable_;
    bool locked_ = false;
    // Another disc may be in after each eject and close, after the kernel's media change, and
    // when the drive's readiness changes; the file layer asks mediaGeneration.
    mutable bool lastReady_ = false;
    mutable unsigned generation_ = 0;
    DiscReader readDisc_;
    // The disc read from the device, for the disc now in the drive only.
    mutable std::shared_ptr<DiscImage> unmounted_;
    mutable unsigned unmountedGeneration_ = 0;
    mutable bool unmountedTried_ = false;

    OpticalDriveControl::State state() const;
    const std::shared_ptr<DiscImage>& unmountedDisc() const;
};

}  // namespace host
