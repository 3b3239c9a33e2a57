#include "platform/web/web_setup.h"

#include <filesystem>

#include "linux_program/demo.h"
#include "linux_program/demo_collection/demo_collection.h"
#include "linux_program/demo_collection/safe_folder.h"
#include "platform/host/cdrom/disc_changer.h"
#include "platform/host/cdrom/disc_image.h"

namespace web {

namespace fs = std::filesystem;

namespace {

constexpr unsigned driveC = 2;
constexpr const char* memoryDemoFolder = "/demo";
// The page's own player plays every module, whatever the first line names.
constexpr const char* demoConfiguration = "PLAYER.EXE\r\n\r\nthe page plays each module with its own player\r\n";

bool folderOf(const std::string& path, fs::path& folder, std::string& error) {
    std::error_code failure;
    if (!fs::is_directory(path, failure)) {
        error = "not a folder: " + path;
        return false;
    }
    folder = fs::absolute(path, failure);
    return true;
}

bool discOf(const std::string& path, host::Disc& disc, std::string& error) {
    std::error_code failure;
    if (fs::is_directory(path, failure)) return folderOf(path, disc.folder, error);
    if (!fs::exists(path, failure)) {
        error = "no such folder or disc image: " + path;
        return false;
    }
    disc.image = host::DiscImage::openFile(path, error);
    return disc.image != nullptr;
}

bool mapChanger(host::Pc& machine, const host::DriveOption& drive, host::ChangerOrder order, std::string& error) {
    std::vector<host::Disc> discs;
    for (const std::string& path : drive.paths) {
        host::Disc disc;
        if (!discOf(path, disc, error)) return false;
        discs.push_back(disc);
    }
    auto device = std::make_shared<host::DiscChanger>(discs, order);
    const unsigned number = static_cast<unsigned>(drive.letter - 'A');
    machine.drives.map(number, device);
    machine.cdromExtension.attach(number, device.get());
    machine.cdromDevices.push_back(device);
    return true;
}

}  // namespace

bool prepareDemo(host::Options& options, std::string& error) {
    const fs::path path = options.demoFolder.empty() ? fs::path(memoryDemoFolder) : fs::path(options.demoFolder);
    std::error_code failure;
    fs::create_directories(path, failure);
    demo::SafeFolder folder;
    if (!folder.open(path, error)) return false;
    if (folder.entry("VORLANDA.DAT") == demo::SafeFolder::Entry::missing &&
        (!demo::writeCollection(
             folder, demo::standardSeed, [](int, int) {}, error) ||
         !folder.replace("VORLANDA.CFG", demoConfiguration, 0644, error)))
        return false;
    options.programFolder = path.string();
    return true;
}

bool configureDrives(host::Pc& machine, const host::Options& options, std::string& error) {
    fs::path programFolder;
    if (!folderOf(options.programFolder, programFolder, error)) return false;
    machine.drives.map(driveC, std::make_shared<host::FolderDrive>(programFolder));
    machine.drives.setCurrentDrive(driveC);
    for (const host::DriveOption& drive : options.drives) {
        fs::path folder;
        if (!folderOf(drive.paths.front(), folder, error)) return false;
        machine.drives.map(static_cast<unsigned>(drive.letter - 'A'), std::make_shared<host::FolderDrive>(folder));
    }
    const host::ChangerOrder order = options.changerInTurn ? host::ChangerOrder::inTurn : host::ChangerOrder::asked;
    std::vector<host::DriveOption> cdroms = options.cdroms;
    // The demo's own discs, unless the user brought discs for its catalogue.
    if (options.demo && cdroms.empty()) cdroms.push_back(host::demoChanger(options.programFolder));
    for (const host::DriveOption& drive : cdroms)
        if (!mapChanger(machine, drive, order, error)) return false;
    machine.cdromExtension.version = options.cdromVersion;
    if (options.clockStart) machine.clock.startScripted(*options.clockStart);
    return true;
}

}  // namespace web
