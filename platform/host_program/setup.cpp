/*
 * Builds the PC that the options describe. configurePc maps the program folder as drive C and
 * makes it current, adds the fixed drives and the CD-ROM drives, sets the CD-ROM version and
 * clock, and finally creates one front-end. The first failure returns false with a reason, leaving
 * the machine as far as it had been set up. The window front-end comes from the caller through
 * openWindow, while the other two are built here.
 */
#include "platform/host_program/setup.h"

#include <unistd.h>

#include <filesystem>

#include "platform/host/cdrom/disc_changer.h"
#include "platform/host/cdrom/optical_drive.h"
#include "platform/host/frontend/headless.h"
#include "platform/host/frontend/terminal/terminal_front_end.h"

namespace host {

namespace fs = std::filesystem;

namespace {

// Drives are numbered from A = 0, the same count that letter - 'A' gives: D is 3.
constexpr unsigned driveC = 2;

// Missing and unreadable paths are reported like non-folders, since the error_code form returns
// false instead of throwing. The result is made absolute so that it does not depend on the current
// directory later.
bool folderOf(const std::string& path, fs::path& folder, std::string& error) {
    std::error_code failure;
    if (!fs::is_directory(path, failure)) {
        error = "not a folder: " + path;
        return false;
    }
    folder = fs::absolute(path, failure);
    return true;
}

// An optical drive is named by its device node (/dev/sr0); a changer by folders.
bool isDeviceNode(const std::string& path) {
    std::error_code failure;
    // Anything under /dev/ that is not a directory counts, even if it does not exist, so a
    // mistyped device goes to openLinuxCdrom and is not reported as a missing folder.
    return fs::is_block_file(path, failure) || (path.rfind("/dev/", 0) == 0 && !fs::is_directory(path, failure));
}

}  // namespace

bool configurePc(Pc& machine, const Options& options, const WindowOpener& openWindow, std::string& error) {
    fs::path folder;
    if (!folderOf(options.programFolder, folder, error)) return false;
    machine.drives.map(driveC, std::make_shared<FolderDrive>(folder));
    machine.drives.setCurrentDrive(driveC);

    for (const DriveOption& drive : options.drives) {
        if (!folderOf(drive.paths.front(), folder, error)) return false;
        machine.drives.map(static_cast<unsigned>(drive.letter - 'A'), std::make_shared<FolderDrive>(folder));
    }
    for (const DriveOption& drive : options.cdroms) {
        std::shared_ptr<CdromDevice> device;
        // A device must stand alone. In a list such as /dev/sr0,/dev/sr1 each path is treated as a
        // disc folder, and folderOf refuses it. A single folder becomes a changer with one disc.
        if (drive.paths.size() == 1 && isDeviceNode(drive.paths.front())) {
            std::unique_ptr<OpticalDriveControl> control = openLinuxCdrom(drive.paths.front(), error);
            if (!control) return false;
            device = std::make_shared<OpticalDrive>(std::move(control), drive.paths.front());
        } else {
            std::vector<fs::path> discs;
            for (const std::string& path : drive.paths) {
                if (!folderOf(path, folder, error)) return false;
                discs.push_back(folder);
            }
            device = std::make_shared<DiscChanger>(discs);
        }
        const unsigned number = static_cast<unsigned>(drive.letter - 'A');
        machine.drives.map(number, device);
        // The extension gets a plain pointer, so the device must outlive its use there; the shared
        // pointer kept in cdromDevices holds it alive.
        machine.cdromExtension.attach(number, device.get());
        machine.cdromDevices.push_back(device);
    }
    machine.cdromExtension.version = options.cdromVersion;
    if (options.clockStart) machine.clock.startScripted(*options.clockStart);

    const Ui ui = chosenUi(options);
    if (ui == Ui::window) {
        // A caller built without a window front-end passes an empty opener, so it is tested before
        // the call.
        if (!openWindow) {
            error = "this program has no window front-end";
            return false;
        }
        machine.frontEnd = openWindow(machine.vga, error);
        return machine.frontEnd != nullptr;
    }
    if (ui == Ui::headless) {
        machine.frontEnd =
            std::make_unique<HeadlessFrontEnd>(machine.vga, options.keys, options.dumpPath, options.pngPath);
    } else {
        // Both ends are tested, because an explicit --ui terminal can arrive with input or output
        // redirected.
        if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
            error = "the terminal front-end needs a terminal; use --ui headless";
            return false;
        }
        machine.frontEnd = std::make_unique<TerminalFrontEnd>(machine.vga);
    }
    return true;
}

}  // namespace host
