/*
 * Controls an optical drive through Linux ioctls and gives access to its disc either by the folder
 * where it is mounted or, when it is not mounted, by an image read from the device. Questions
 * about the disc pass through state(), which polls the drive and raises generation_ when the
 * medium or its readiness changes. The unmounted disc is kept under the generation it was read in,
 * so a raised count makes the next request read again. Eject and close raise the count themselves,
 * and a lock that succeeded makes eject refuse.
 */
#include "platform/host/cdrom/optical_drive.h"

#include <fcntl.h>
#include <linux/cdrom.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/host/text/regular_file.h"
#include "platform/host/text/words.h"

namespace host {

namespace {

// Owns the descriptor it is given and closes it when destroyed.
class LinuxCdrom : public OpticalDriveControl {
public:
    explicit LinuxCdrom(int descriptor) : descriptor_(descriptor) {}
    ~LinuxCdrom() override { close(descriptor_); }

    State state() override {
        switch (ioctl(descriptor_, CDROM_DRIVE_STATUS, CDSL_CURRENT)) {
            case CDS_NO_DISC: return State::noDisc;
            case CDS_TRAY_OPEN: return State::trayOpen;
            case CDS_DRIVE_NOT_READY: return State::notReady;
            case CDS_DISC_OK: return State::discReady;
            // Also taken when the ioctl itself fails and returns -1.
            default: return State::noInformation;
        }
    }
    bool eject() override { return ioctl(descriptor_, CDROMEJECT, 0) == 0; }
    bool lockDoor(bool locked) override { return ioctl(descriptor_, CDROM_LOCKDOOR, locked ? 1 : 0) == 0; }
    bool closeTray() override { return ioctl(descriptor_, CDROMCLOSETRAY, 0) == 0; }
    // Compared with 1 because a failed ioctl returns -1, which must not count as a change.
    bool mediaChanged() override { return ioctl(descriptor_, CDROM_MEDIA_CHANGED, CDSL_CURRENT) == 1; }

private:
    int descriptor_;
};

bool isOctal(char c) { return c >= '0' && c <= '7'; }

// The mount table writes blanks and a few other characters as \ooo.
std::string unescapeMountField(const std::string& field) {
    std::string out;
    for (size_t i = 0; i < field.size(); ++i) {
        // A backslash without three octal digits after it is kept as it stands. "My\040Disc"
        // becomes "My Disc": 040 octal is 32, a space.
        if (field[i] == '\\' && i + 3 < field.size() && isOctal(field[i + 1]) && isOctal(field[i + 2]) &&
            isOctal(field[i + 3])) {
            out += static_cast<char>(std::stoi(field.substr(i + 1, 3), nullptr, 8));
            i += 3;
        } else {
            out += field[i];
        }
    }
    return out;
}

}  // namespace

std::unique_ptr<OpticalDriveControl> openLinuxCdrom(const std::string& device, std::string& error) {
    // Without O_NONBLOCK, Linux refuses to open a drive that holds no disc.
    const int descriptor = open(device.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) {
        error = "cannot open the optical drive " + device + ": " + std::strerror(errno);
        return nullptr;
    }
    // Only a CD-ROM driver answers this request, so it tells a drive from another file. No object
    // owns the descriptor yet, hence the explicit close.
    if (ioctl(descriptor, CDROM_GET_CAPABILITY, 0) < 0) {
        close(descriptor);
        error = device + " is not an optical drive";
        return nullptr;
    }
    return std::make_unique<LinuxCdrom>(descriptor);
}

// The first line whose source is the device gives the mount point; "" means not mounted.
std::string mountPointOf(const std::string& device, const std::string& mountTable) {
    std::error_code failure;
    const std::filesystem::path wanted = std::filesystem::weakly_canonical(device, failure);
    // A mount table is a few lines; this much holds thousands of mounts.
    constexpr size_t largestTable = 4 << 20;
    std::string table, unread;
    // An unreadable table counts as an empty one, so the disc is then taken as unmounted.
    if (!readRegularFile(mountTable, largestTable, table, unread)) table.clear();
    for (const std::string& line : piecesOf(table, '\n')) {
        Words fields(line);
        std::string source, target;
        if (!fields.next(source) || !fields.next(target)) continue;
        source = unescapeMountField(source);
        // Resolving both sides lets a link such as /dev/cdrom match a table that lists /dev/sr0.
        if (source == device || std::filesystem::weakly_canonical(source, failure) == wanted)
            return unescapeMountField(target);
    }
    return "";
}

// The reason for a failure is dropped; callers see only null.
std::shared_ptr<DiscImage> readDiscOfDevice(const std::string& device) {
    std::string error;
    return DiscImage::openDevice(device, error);
}

OpticalDrive::OpticalDrive(std::unique_ptr<OpticalDriveControl> control, std::string device, std::string mountTable,
                           DiscReader readDisc)
    : control_(std::move(control)),
      device_(std::move(device)),
      mountTable_(std::move(mountTable)),
      readDisc_(std::move(readDisc)) {}

// One poll may raise the count twice, for a changed medium and for changed readiness. That does no
// harm here, as the count is only compared for equality.
OpticalDriveControl::State OpticalDrive::state() const {
    const OpticalDriveControl::State now = control_->state();
    const bool isReady = now == OpticalDriveControl::State::discReady;
    if (control_->mediaChanged()) ++generation_;
    if (isReady != lastReady_) {
        lastReady_ = isReady;
        ++generation_;
    }
    return now;
}

// Read once for each disc that comes in; a disc without a file system we read stays unread
// until another comes.
const std::shared_ptr<DiscImage>& OpticalDrive::unmountedDisc() const {
    // Does not poll, so callers run state() first to bring generation_ up to date. A null result
    // is kept too, which spares a failed read on every call.
    if (!unmountedTried_ || unmountedGeneration_ != generation_) {
        unmounted_ = readDisc_(device_);
        unmountedGeneration_ = generation_;
        unmountedTried_ = true;
    }
    return unmounted_;
}

bool OpticalDrive::ready() const {
    if (state() != OpticalDriveControl::State::discReady) return false;
    // A mounted disc is ready without being read from the device.
    return !mountPointOf(device_, mountTable_).empty() || unmountedDisc() != nullptr;
}

std::filesystem::path OpticalDrive::root() const { return mountPointOf(device_, mountTable_); }

std::shared_ptr<DiscImage> OpticalDrive::image() const {
    // Null for a mounted disc, whose files are reached through root() instead.
    if (state() != OpticalDriveControl::State::discReady || !mountPointOf(device_, mountTable_).empty()) return nullptr;
    return unmountedDisc();
}

unsigned OpticalDrive::mediaGeneration() const {
    // Polled for its effect on generation_.
    state();
    return generation_;
}

bool OpticalDrive::doorOpen() const { return state() == OpticalDriveControl::State::trayOpen; }

bool OpticalDrive::discPresent() const {
    const OpticalDriveControl::State now = state();
    // A drive that is not ready still counts as holding a disc, so this can be true while ready()
    // is false.
    return now == OpticalDriveControl::State::discReady || now == OpticalDriveControl::State::notReady;
}

// The user may swap the disc while the tray is out, and nothing need poll the drive between
// the eject and the close: each counts another disc.
uint8_t OpticalDrive::eject() {
    if (locked_) return deviceError::generalFailure;
    if (!control_->eject()) return deviceError::generalFailure;
    ++generation_;
    return deviceError::none;
}

uint8_t OpticalDrive::setLock(bool locked) {
    if (!control_->lockDoor(locked)) return deviceError::generalFailure;
    // Set only after the drive obeyed, so a failed request leaves eject() acting on the last lock
    // state that took effect.
    locked_ = locked;
    return deviceError::none;
}

uint8_t OpticalDrive::closeTray() {
    if (!control_->closeTray()) return deviceError::generalFailure;
    ++generation_;
    return deviceError::none;
}

}  // namespace host
