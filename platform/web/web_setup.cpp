/*
 * Settles where the program folder is and gives the PC its drives before the system starts.
 * prepareDemo picks the folder, fills it when its catalogue is absent and stores its path in the
 * options; configureDrives then maps that folder, so for a demo it has to run second. Both stop at
 * the first failure and return false, and drives mapped before a failure stay mapped.
 */
#include "platform/web/web_setup.h"

#include <filesystem>

#include "linux_program/demo.h"
#include "linux_program/demo_collection/demo_collection.h"
#include "linux_program/demo_collection/safe_folder.h"
#include "linux_program/drive_mapping.h"

namespace web {

namespace fs = std::filesystem;

namespace {

constexpr const char* memoryDemoFolder = "/demo";
// The page's own player plays every module, whatever the first line names.
constexpr const char* demoConfiguration = "PLAYER.EXE\r\n\r\nthe page plays each module with its own player\r\n";

}  // namespace

bool prepareDemo(host::Options& options, std::string& error) {
    const fs::path path = options.demoFolder.empty() ? fs::path(memoryDemoFolder) : fs::path(options.demoFolder);
    std::error_code failure;
    // The error code overload keeps a failure from throwing.
    fs::create_directories(path, failure);
    demo::SafeFolder folder;
    if (!folder.open(path, error)) return false;
    // An existing VORLANDA.DAT leaves both files as they are; the configuration is written only
    // after the collection succeeds.
    if (folder.entry("VORLANDA.DAT") == demo::SafeFolder::Entry::missing &&
        (!demo::writeCollection(
             folder, demo::standardSeed, [](int, int) {}, error) ||
         !folder.replace("VORLANDA.CFG", demoConfiguration, 0644, error)))
        return false;
    options.programFolder = path.string();
    return true;
}

bool configureDrives(host::Pc& machine, const host::Options& options, std::string& error) {
    if (!host::mapProgramFolder(machine, options.programFolder, error)) return false;
    for (const host::DriveOption& drive : options.drives) {
        fs::path folder;
        if (!host::folderOf(drive.paths.front(), folder, error)) {
            error = host::fromOrigin(drive, error);
            return false;
        }
        // Drives count from A: as 0, so the letter D gives 3.
        machine.drives.map(static_cast<unsigned>(drive.letter - 'A'), std::make_shared<host::FolderDrive>(folder));
    }
    // A copy, because the options are const and the demo's changer may be added.
    std::vector<host::DriveOption> cdroms = options.cdroms;
    // The demo's own discs, unless the user brought discs for its catalogue.
    if (options.demo && cdroms.empty()) cdroms.push_back(host::demoChanger(options.programFolder));
    for (const host::DriveOption& drive : cdroms)
        if (!host::mapChanger(machine, drive, host::changerOrderOf(options), error)) {
            error = host::fromOrigin(drive, error);
            return false;
        }
    machine.cdromExtension.version = options.cdromVersion;
    if (options.clockStart) machine.clock.startScripted(*options.clockStart);
    return true;
}

}  // namespace web
