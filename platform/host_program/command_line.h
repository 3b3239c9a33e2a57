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
};

struct Options {
    std::string programFolder = ".";
    std::vector<DriveOption> cdroms;
    std::vector<DriveOption> drives;
    std::optional<Ui> ui;
    std::vector<uint8_t> keys;
    std::string dumpPath;
    std::string pngPath;
    std::optional<uint32_t> clockStart;  // hundredths of the day
    uint16_t cdromVersion = 0x0217;
    bool changerInTurn = false;  // a changer's close loads the next disc, not the one asked for
    bool check = false;
    bool demo = false;
    std::string demoFolder;  // empty: the user's data folder
    bool help = false;
    bool version = false;
};

// False with a one-line reason when the options cannot be taken. Only the words are looked
// at here, no file.
bool parseCommandLine(int argc, char** argv, Options& options, std::string& error);

// The front-end asked for, or the one that suits where standard output goes.
Ui chosenUi(const Options& options);

extern const char* const usageText;

}  // namespace host
