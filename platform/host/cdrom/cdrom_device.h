// A CD-ROM drive of the host PC: its door, its lock and the disc in it. Its files are
// those of the loaded disc while the tray is closed.
#pragma once

#include <cstdint>

#include "platform/host/dos_services/drive_backend.h"

namespace host {

class CdromDevice : public DriveBackend {
public:
    virtual bool doorOpen() const = 0;
    virtual bool doorLocked() const = 0;
    virtual bool discPresent() const = 0;
    // Each returns 0 or a device error code of the driver interface.
    virtual uint8_t eject() = 0;
    virtual uint8_t setLock(bool locked) = 0;
    virtual uint8_t closeTray() = 0;
};

namespace deviceError {
constexpr uint8_t none = 0;
constexpr uint8_t unknownCommand = 0x03;
constexpr uint8_t generalFailure = 0x0C;
}  // namespace deviceError

}  // namespace host
