/*
 * Turns host folders and disc images into drives of the emulated PC, numbered from A as 0. Paths
 * are checked before the machine is touched, so a call that fails leaves its drives as they were.
 */
#include "linux_program/drive_mapping.h"

#include <vector>

#include "linux_program/shell_path.h"
#include "platform/host/cdrom/disc_image.h"

namespace host {

namespace fs = std::filesystem;

namespace {

constexpr unsigned driveC = 2;

// Fills either the folder or the image of the disc, never both: what is no directory but exists is
// opened as an image.
bool discOf(const std::string& path, Disc& disc, std::string& error) {
    std::error_code failure;
    if (fs::is_directory(path, failure)) return folderOf(path, disc.folder, error);
    if (!fs::exists(path, failure)) {
        error = "no such folder or disc image: " + path;
        // What a shell would have made of it, and was not asked to.
        if (path.find_first_of("$~") != std::string::npos)
            error += std::string(" (of the shell's forms, a configuration file takes ") + shellPathForms + ")";
        return false;
    }
    disc.image = DiscImage::openFile(path, error);
    return disc.image != nullptr;
}

}  // namespace

bool folderOf(const std::string& path, fs::path& folder, std::string& error) {
    // With an error code the check does not throw; a path that cannot be examined counts as no
    // folder.
    std::error_code failure;
    if (!fs::is_directory(path, failure)) {
        error = "not a folder: " + path;
        return false;
    }
    folder = fs::absolute(path, failure);
    return true;
}

bool mapProgramFolder(Pc& machine, const std::string& path, std::string& error) {
    fs::path folder;
    if (!folderOf(path, folder, error)) return false;
    machine.drives.map(driveC, std::make_shared<FolderDrive>(folder));
    machine.drives.setCurrentDrive(driveC);
    return true;
}

// The letter must be a capital, as its distance from 'A' is the drive number: 'D' gives 3.
void attachCdrom(Pc& machine, const DriveOption& drive, const std::shared_ptr<CdromDevice>& device) {
    const unsigned number = static_cast<unsigned>(drive.letter - 'A');
    machine.drives.map(number, device);
    // The extension gets a bare pointer, which does not keep the device alive.
    machine.cdromExtension.attach(number, device.get());
    machine.cdromDevices.push_back(device);
}

bool mapChanger(Pc& machine, const DriveOption& drive, ChangerOrder order, std::string& error) {
    std::vector<Disc> discs;
    for (const std::string& path : drive.paths) {
        Disc disc;
        if (!discOf(path, disc, error)) return false;
        // The discs keep the order of the option's paths.
        discs.push_back(disc);
    }
    attachCdrom(machine, drive, std::make_shared<DiscChanger>(discs, order));
    return true;
}

ChangerOrder changerOrderOf(const Options& options) {
    return options.changerInTurn ? ChangerOrder::inTurn : ChangerOrder::asked;
}

}  // namespace host
