// The CD-ROM extension of interrupt 2Fh (functions 1500h, 1501h, 150Bh, 150Ch, 150Dh and
// 1510h) and one device driver per drive behind it, whose device header lies at offset 0
// of its own segment in low memory and whose strategy and interrupt entries are reached
// by far call.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/host/cdrom/cdrom_device.h"
#include "platform/host/machine/address_space.h"
#include "platform/platform.h"

namespace host {

struct ExtensionCall {
    bool farCall;       // a call into a driver entry rather than an interrupt
    uint16_t function;  // AX of an interrupt; the entry's offset of a far call
    uint16_t drive;     // CX of an interrupt; the entry's segment of a far call
};

// A request block as a driver received it, with its control block.
struct ServedRequest {
    unsigned drive;
    std::vector<uint8_t> request;
    std::vector<uint8_t> control;
};

// Watches the extension at work, as it happens: each call the program makes, each
// request a driver receives, and each interrupt's answer, which it may change to play an
// extension that answers otherwise.
class ExtensionObserver {
public:
    virtual ~ExtensionObserver() = default;
    virtual void called(const ExtensionCall& call) = 0;
    virtual void served(const ServedRequest& request) = 0;
    virtual void answered(platform::InterruptRegisters&) {}
};

class ExtensionService {
public:
    explicit ExtensionService(AddressSpace& memory) : memory_(memory) {}

    // The subunit is the drive's number within its driver, as the device list gives it.
    void attach(unsigned drive, CdromDevice* device, uint8_t subunit = 0);
    bool installed() const { return installedWithoutDrives || !drives_.empty(); }

    // An extension loaded with no CD-ROM drive at all still answers.
    bool installedWithoutDrives = false;

    uint16_t version = 0x0217;  // 2.23

    // At most one; none by default.
    void observe(ExtensionObserver* observer) { observer_ = observer; }

    void interrupt(platform::InterruptRegisters& registers);
    void farCall(platform::FarAddress entry, platform::FarAddress esBx);

    static constexpr uint16_t strategyOffset = 0x0020;
    static constexpr uint16_t interruptOffset = 0x0030;

private:
    struct AttachedDrive {
        unsigned drive;
        CdromDevice* device;
        uint8_t subunit;
        uint16_t headerSegment;
        platform::FarAddress pendingRequest;
    };

    AddressSpace& memory_;
    std::vector<AttachedDrive> drives_;
    ExtensionObserver* observer_ = nullptr;

    void answer(platform::InterruptRegisters& registers);

    AttachedDrive* driveNumbered(unsigned drive);
    void serve(AttachedDrive& drive, uint16_t segment, uint16_t offset);
};

}  // namespace host
