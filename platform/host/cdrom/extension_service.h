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

// How the version call answers: normally, with BX = 0, or with the carry set.
enum class VersionAnswer { normal, zero, fails };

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

class ExtensionService {
public:
    explicit ExtensionService(AddressSpace& memory) : memory_(memory) {}

    // The subunit is the drive's number within its driver, as the device list gives it.
    void attach(unsigned drive, CdromDevice* device, uint8_t subunit = 0);
    bool installed() const { return installedWithoutDrives || !drives_.empty(); }

    // For tests: an extension that answers with no CD-ROM drive at all.
    bool installedWithoutDrives = false;

    uint16_t version = 0x0217;  // 2.23
    VersionAnswer versionAnswer = VersionAnswer::normal;

    void interrupt(platform::InterruptRegisters& registers);
    void farCall(platform::FarAddress entry, platform::FarAddress esBx);

    // Everything the program asked, for tests.
    std::vector<ExtensionCall> calls;
    std::vector<ServedRequest> served;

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

    AttachedDrive* driveNumbered(unsigned drive);
    void serve(AttachedDrive& drive, uint16_t segment, uint16_t offset);
};

}  // namespace host
