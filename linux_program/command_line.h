// The host program's own options: they configure the PC, as a DOS emulator's mount
// commands do. The system itself reads no arguments.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace host {

enum class Ui { terminal, window, headless };

struct DriveOption {
    char letter;
    std::vector<std::string> paths;
    // Where it was given: "" for the command line, "FILE, line N" for the configuration file.
    std::string origin;
};

// A message about a drive, with where it was given in front when that was a file.
std::string fromOrigin(const DriveOption& drive, const std::string& message);

struct Options {
    std::string programFolder = ".";
    std::vector<DriveOption> cdroms;
    std::vector<DriveOption> drives;
    std::optional<Ui> ui;
    std::vector<uint8_t> keys;
    std::string dumpPath;
    std::string pngPath;
    // Where each was given, as a drive's origin.
    std::string dumpOrigin, pngOrigin;
    std::optional<uint32_t> clockStart;  // hundredths of the day
    uint16_t cdromVersion = 0x0217;
    bool changerInTurn = false;  // a changer's close loads the next disc, not the one asked for
    bool pcAspect = false;       // the window's picture at 4:3
    bool orDemo = false;         // --demo when no configuration file is read
    bool check = false;
    bool demo = false;
    std::string demoFolder;  // empty: the user's data folder
    bool help = false;
    bool version = false;
    // The configuration file: --config FILE, or none with --no-config.
    std::string configPath;
    bool noConfig = false;
    // After parseOptions: the configuration file read, "" for none, and why none when
    // there is none.
    std::string configRead;
    std::string configNote;
};

// The configuration file a run reads unless told otherwise: $XDG_CONFIG_HOME/quorvista/config
// when that variable holds an absolute path, else ~/.config/quorvista/config; "" when
// neither can be told.
std::string defaultConfigPath();

// The options of the configuration file (one long option a line, as on the command line:
// "--cdrom D=/discs/disc1.iso,/discs/disc2.iso", "--ui=window"; "#" begins a comment line;
// its paths expanded as shell_path.h says; a UTF-8 byte-order mark may come first),
// then the command line's over them: a value given there wins, and a --cdrom or --drive
// given there replaces the file's. A missing default file is no fault; a missing --config
// FILE is, and so is a default file that is a link to nothing or a loop of links. False
// with a one-line reason when the options cannot be taken; an error in the file names it
// and its line.
bool parseOptions(int argc, char** argv, Options& options, std::string& error);

// The front-end asked for, or the one that suits where standard output goes.
Ui chosenUi(const Options& options);

extern const char* const usageText;

}  // namespace host
