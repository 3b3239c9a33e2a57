/*
 * Answers the calls of interrupt 2Fh whose AH is 15h and carries out driver requests on the
 * attached drives. A request reaches serve by two routes: function 1510h passes its address
 * straight in, while a far call leaves the address at the strategy entry and a later one to the
 * interrupt entry has it served, so those two must come in that order. Both routes share the list
 * of drives, which attach keeps sorted by drive number. The outcome of a request goes into its
 * status word, in the program's own memory.
 */
#include "platform/host/cdrom/extension_service.h"

#include <algorithm>
#include <cstring>

namespace host {

namespace {

constexpr uint16_t firstHeaderSegment = 0x0C00;
constexpr uint16_t statusDone = 0x0100;
constexpr uint16_t statusError = 0x8000;
constexpr uint8_t ioctlInput = 3;
constexpr uint8_t ioctlOutput = 12;

// Device status bits of the driver interface.
constexpr uint32_t statusDoorOpen = 0x0001;
constexpr uint32_t statusDoorUnlocked = 0x0002;
constexpr uint32_t statusCookedAndRaw = 0x0004;
constexpr uint32_t statusDataOnly = 0x0010;
constexpr uint32_t statusNoDisc = 0x0800;

uint16_t word(const uint8_t* bytes) { return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8)); }

void setWord(uint8_t* bytes, uint16_t value) {
    bytes[0] = static_cast<uint8_t>(value & 0xFF);
    bytes[1] = static_cast<uint8_t>(value >> 8);
}

// Done is set on failure as well: error 3 gives 0x8103, no error 0x0100.
uint16_t statusOf(uint8_t error) { return error == 0 ? statusDone : statusDone | statusError | error; }

}  // namespace

void ExtensionService::attach(unsigned drive, CdromDevice* device, uint8_t subunit) {
    // Segments follow the order of attaching, not the drive numbers: 0x0C00, then 0x0C10. The step
    // of 0x10 paragraphs is 256 bytes, room for the header and both entry offsets. It is worked
    // out before the push, which changes the size.
    const uint16_t segment = static_cast<uint16_t>(firstHeaderSegment + drives_.size() * 0x10);
    drives_.push_back({drive, device, subunit, segment, {0, 0}});
    // Function 1500h takes the front as the lowest drive, and 1501h and 150Dh list the drives in
    // this same order.
    std::sort(drives_.begin(), drives_.end(),
              [](const AttachedDrive& a, const AttachedDrive& b) { return a.drive < b.drive; });

    // The device header: no next driver, a character device with IOCTL, its two entries,
    // its name, then the CD-ROM fields (drive letter, one unit).
    uint8_t* header = memory_.resolve(segment, 0, 22);
    std::memset(header, 0, 22);
    setWord(header + 0, 0xFFFF);
    setWord(header + 2, 0xFFFF);
    setWord(header + 4, 0xC800);
    setWord(header + 6, strategyOffset);
    setWord(header + 8, interruptOffset);
    std::memcpy(header + 10, "QVCDROM", 7);
    header[17] = static_cast<uint8_t>('0' + drives_.size());
    // Drives count from 0 but the header from 1: drive 3 is written as 4.
    header[20] = static_cast<uint8_t>(drive + 1);
    header[21] = 1;
}

ExtensionService::AttachedDrive* ExtensionService::driveNumbered(unsigned drive) {
    for (AttachedDrive& attached : drives_)
        if (attached.drive == drive) return &attached;
    return nullptr;
}

void ExtensionService::interrupt(platform::InterruptRegisters& registers) {
    if ((registers.ax >> 8) != 0x15 || !installed()) return;
    // Told before the answer, which may overwrite AX and CX.
    if (observer_ != nullptr) observer_->called({false, registers.ax, registers.cx});
    answer(registers);
    if (observer_ != nullptr) observer_->answered(registers);
}

void ExtensionService::answer(platform::InterruptRegisters& registers) {
    switch (registers.ax) {
        case 0x1500:
            registers.bx = static_cast<uint16_t>(drives_.size());
            registers.cx = drives_.empty() ? 0 : static_cast<uint16_t>(drives_.front().drive);
            break;
        case 0x1501: {
            uint8_t* list = memory_.resolve(registers.es, registers.bx, static_cast<uint16_t>(drives_.size() * 5));
            if (list == nullptr) break;
            for (const AttachedDrive& attached : drives_) {
                list[0] = attached.subunit;
                setWord(list + 1, 0);
                setWord(list + 3, attached.headerSegment);
                list += 5;
            }
            break;
        }
        case 0x150B:
            // AX tells whether CX is one of the drives; BX is the same mark either way.
            registers.ax = driveNumbered(registers.cx) != nullptr ? 0x5AD8 : 0;
            registers.bx = 0xADAD;
            break;
        case 0x150C: registers.bx = version; break;
        case 0x150D: {
            uint8_t* table = memory_.resolve(registers.es, registers.bx, static_cast<uint16_t>(drives_.size()));
            if (table == nullptr) break;
            for (const AttachedDrive& attached : drives_) *table++ = static_cast<uint8_t>(attached.drive);
            break;
        }
        case 0x1510: {
            AttachedDrive* attached = driveNumbered(registers.cx);
            if (attached == nullptr) {
                registers.ax = 0x000F;  // invalid drive; the request is left as it was
                registers.flags |= platform::carryFlag;
                break;
            }
            serve(*attached, registers.es, registers.bx);
            break;
        }
        default:
            registers.ax = 0x0001;
            registers.flags |= platform::carryFlag;
            break;
    }
}

void ExtensionService::farCall(platform::FarAddress entry, platform::FarAddress esBx) {
    if (observer_ != nullptr) observer_->called({true, entry.offset, entry.segment});
    for (AttachedDrive& attached : drives_) {
        if (attached.headerSegment != entry.segment) continue;
        // The strategy entry does no work; the address waits here for the call of the interrupt
        // entry.
        if (entry.offset == strategyOffset) attached.pendingRequest = esBx;
        if (entry.offset == interruptOffset)
            serve(attached, attached.pendingRequest.segment, attached.pendingRequest.offset);
    }
}

void ExtensionService::serve(AttachedDrive& attached, uint16_t segment, uint16_t offset) {
    uint8_t* request = memory_.resolve(segment, offset, 26);
    if (request == nullptr) return;
    const uint8_t command = request[2];
    const uint16_t count = word(request + 18);
    // The control block's address lies at 14 (offset) and 16 (segment). A length of 0 counts as no
    // block, and the request then ends as an unknown command.
    uint8_t* control = count == 0 ? nullptr : memory_.resolve(word(request + 16), word(request + 14), count);
    CdromDevice& device = *attached.device;
    // Copied before anything is carried out, so the observer gets both blocks as the program wrote
    // them.
    if (observer_ != nullptr)
        observer_->served({attached.drive, std::vector<uint8_t>(request, request + 26),
                           control ? std::vector<uint8_t>(control, control + count) : std::vector<uint8_t>()});

    // Stands unless a branch below recognises the request: other commands, other control codes and
    // blocks too short keep it.
    uint8_t error = deviceError::unknownCommand;
    // The code byte stays and four status bytes follow it, hence at least 5. A closed, unlocked,
    // empty drive gives 0x0816, stored as 16 08 00 00.
    if (control != nullptr && command == ioctlInput && control[0] == 6 && count >= 5) {
        uint32_t status = statusCookedAndRaw | statusDataOnly;
        if (device.doorOpen()) status |= statusDoorOpen;
        if (!device.doorLocked()) status |= statusDoorUnlocked;
        if (!device.discPresent()) status |= statusNoDisc;
        for (unsigned i = 0; i < 4; ++i) control[1 + i] = static_cast<uint8_t>(status >> (8 * i));
        error = deviceError::none;
    } else if (control != nullptr && command == ioctlOutput) {
        switch (control[0]) {
            case 0: error = device.eject(); break;
            case 1:
                if (count >= 2) error = device.setLock(control[1] != 0);
                break;
            case 5: error = device.closeTray(); break;
            default: break;
        }
    }
    setWord(request + 3, statusOf(error));
}

}  // namespace host
