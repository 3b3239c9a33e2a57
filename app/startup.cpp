/*
 * Brings the program from its own path to the main menu, and ends it with a console message if a
 * needed file is absent or the configuration is too short. The program folder comes first, as both
 * file paths are built on it, and the drive must be known before the collection folders are. The
 * display is prepared last, so these messages are written before the screen changes.
 */
#include "app/startup.h"

#include "app/browser_state.h"
#include "app/catalogue.h"
#include "app/io_failure.h"
#include "app/main_menu.h"
#include "cdrom/extension.h"
#include "common/file_exists.h"
#include "common/text_file.h"
#include "display/display_setup.h"
#include "platform/platform.h"

namespace {

[[noreturn]] void startUpFailure(const char* message) {
    platform::writeConsoleLine(message);
    platform::endProgram(1);
}

void findProgramFolder() {
    char path[256];
    platform::ownPath(path, sizeof path);
    uint16_t end = 0;
    for (uint16_t i = 0; path[i] != 0; ++i)
        if (path[i] == '\\') end = static_cast<uint16_t>(i + 1);
    programFolder.clear();
    programFolder.appendBytes(path, end);
}

Text inProgramFolder(const char* name) {
    Text path;
    path.append(programFolder);
    path.append(name);
    return path;
}

// The search does not stop at a match, so the last CD-ROM drive found is the one used.
void findCdDrive() {
    cdDrive = 100;
    for (uint16_t drive = 1; drive <= 26; ++drive)
        if (isCdRomDrive(drive)) cdDrive = static_cast<uint8_t>(drive);
}

bool configurationAtEnd(TextFile& configurationFile) {
    bool atEnd = false;
    checkIo(textFileAtEnd(configurationFile, atEnd));
    return atEnd;
}

// The file lives only while it is read, so that its buffer takes no room in the data
// segment for the rest of the run.
void readPlayerSettings(const Text& path) {
    TextFile configurationFile;
    checkIo(openTextFile(configurationFile, path.cString()));
    if (configurationAtEnd(configurationFile)) startUpFailure("Le fichier CFG est vide");
    checkIo(readTextLine(configurationFile, playerSettings.playerProgram));
    if (configurationAtEnd(configurationFile)) startUpFailure("Le fichier CFG est incomplet");
    checkIo(readTextLine(configurationFile, playerSettings.playerOptions));
    // This blank parts the options from the module path that launchPlayer appends.
    playerSettings.playerOptions.append(' ');
    checkIo(closeTextFile(configurationFile));
}

}  // namespace

void startSystem() {
    findProgramFolder();
    const Text cataloguePath = inProgramFolder("VORLANDA.DAT");
    const Text configurationPath = inProgramFolder("VORLANDA.CFG");
    // Tested before opening, so that an absent file is named in words instead of by an error
    // number.
    if (!fileExists(cataloguePath))
        startUpFailure(
            "Base de donn\x82"
            "es VORLANDA.DAT introuvable");
    if (!fileExists(configurationPath)) startUpFailure("Fichier config VORLANDA.CFG introuvable");
    findCdDrive();
    buildCollectionFolders(cdDriveLetter());
    readPlayerSettings(configurationPath);
    openCatalogue();
    prepareDisplay();
    runMainMenu();
}
