/*
 * Puts folders, disc changers or an optical drive onto the machine's drive letters and gives the
 * machine a window, headless or terminal front-end. A folder, device or output path that cannot be
 * used ends the step with false and a reason in the error string. Drives mapped before such a
 * failure stay mapped. In a demo the program folder is left to a separate call, mapDemoDrives.
 */
#include "linux_program/setup.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "linux_program/demo.h"
#include "linux_program/drive_mapping.h"
#include "platform/host/cdrom/optical_drive.h"
#include "platform/host/frontend/headless.h"
#include "platform/host/frontend/terminal/terminal_front_end.h"

namespace host {

namespace fs = std::filesystem;

namespace {

// An optical drive is named by its device node (/dev/sr0); a changer by folders.
bool isDeviceNode(const std::string& path) {
    std::error_code failure;
    // A name under /dev/ counts even when no such node exists, so a mistyped /dev/sr9 fails as a
    // drive and not as a folder. A folder there, such as /dev/shm/discs, still goes to the
    // changer.
    return fs::is_block_file(path, failure) || (path.rfind("/dev/", 0) == 0 && !fs::is_directory(path, failure));
}

bool mapCdrom(Pc& machine, const DriveOption& drive, ChangerOrder order, std::string& error) {
    // Only a single device node becomes an optical drive; several paths, even device nodes, go to
    // the changer.
    if (drive.paths.size() != 1 || !isDeviceNode(drive.paths.front())) return mapChanger(machine, drive, order, error);
    std::unique_ptr<OpticalDriveControl> control = openLinuxCdrom(drive.paths.front(), error);
    if (!control) return false;
    attachCdrom(machine, drive, std::make_shared<OpticalDrive>(std::move(control), drive.paths.front()));
    return true;
}

// A file we are to write at the end: its folder must let us make it, or the file itself
// must be one we may write (a file, or a device such as /dev/stdout).
bool writable(const std::string& path, const std::string& origin, const char* option, std::string& error) {
    if (path.empty()) return true;
    struct stat status;
    const bool exists = stat(path.c_str(), &status) == 0;
    const fs::path parent = fs::path(path).parent_path();
    // Making a file needs both write and search permission on its folder. A bare name such as
    // dump.txt has an empty parent path, which stands for the current folder.
    const bool canWrite = exists ? !S_ISDIR(status.st_mode) && access(path.c_str(), W_OK) == 0
                                 : access(parent.empty() ? "." : parent.c_str(), W_OK | X_OK) == 0;
    if (!canWrite) error = (origin.empty() ? "" : origin + ": ") + option + ": cannot write " + path;
    return canWrite;
}

}  // namespace

bool configureDrives(Pc& machine, const Options& options, std::string& error) {
    if (!options.demo && !mapProgramFolder(machine, options.programFolder, error)) return false;
    for (const DriveOption& drive : options.drives) {
        fs::path folder;
        if (!folderOf(drive.paths.front(), folder, error)) {
            error = fromOrigin(drive, error);
            return false;
        }
        // Drives are numbered from A: as 0, so D becomes 3; a letter below 'A' would wrap to a
        // huge number.
        machine.drives.map(static_cast<unsigned>(drive.letter - 'A'), std::make_shared<FolderDrive>(folder));
    }
    for (const DriveOption& drive : options.cdroms)
        if (!mapCdrom(machine, drive, changerOrderOf(options), error)) {
            error = fromOrigin(drive, error);
            return false;
        }
    machine.cdromExtension.version = options.cdromVersion;
    if (options.clockStart) machine.clock.startScripted(*options.clockStart);
    return true;
}

bool checkFrontEnd(const Options& options, std::string& error) {
    // Both ends must be a terminal: keys come in by one and the screen goes out by the other, so
    // redirecting either one is refused.
    if (chosenUi(options) == Ui::terminal && (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO))) {
        error = "the terminal front-end needs a terminal; use --ui headless";
        return false;
    }
    return writable(options.dumpPath, options.dumpOrigin, "--dump", error) &&
           writable(options.pngPath, options.pngOrigin, "--png", error);
}

bool mapDemoDrives(Pc& machine, const Options& options, std::string& error) {
    return mapProgramFolder(machine, options.programFolder, error) &&
           mapCdrom(machine, demoChanger(options.programFolder), changerOrderOf(options), error);
}

bool openFrontEnd(Pc& machine, const Options& options, const WindowOpener& openWindow, std::string& error) {
    switch (chosenUi(options)) {
        case Ui::window:
            // Calling an empty std::function would throw, so it is turned into an ordinary error
            // first.
            if (!openWindow) {
                error = "this program has no window front-end";
                return false;
            }
            machine.frontEnd = openWindow(machine.vga, error);
            return machine.frontEnd != nullptr;
        case Ui::headless:
            machine.frontEnd =
                std::make_unique<HeadlessFrontEnd>(machine.vga, options.keys, options.dumpPath, options.pngPath);
            return true;
        case Ui::terminal: {
            const TerminalProfile profile = detectTerminal();
            if (!profile.cursorPlacing) {
                // TERM may be unset, and a std::string must not be built from a null pointer, so
                // the message then shows an empty name.
                const char* term = std::getenv("TERM");
                error = std::string("this terminal (TERM=") + (term ? term : "") +
                        ") cannot place the cursor, which the screens need; use another, or --ui headless";
                return false;
            }
            machine.frontEnd = std::make_unique<TerminalFrontEnd>(machine.vga, profile);
            return true;
        }
    }
    return false;
}

}  // namespace host
