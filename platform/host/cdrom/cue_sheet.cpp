#include "platform/host/cdrom/cue_sheet.h"

#include <sstream>

#include "platform/host/text/ascii_case.h"

namespace host {

namespace {

// The file name of a FILE line: quoted (blanks allowed) or one word.
bool fileNameOf(std::istringstream& line, std::string& name) {
    line >> std::ws;
    if (line.peek() == '"') {
        line.get();
        return static_cast<bool>(std::getline(line, name, '"')) && !name.empty();
    }
    return static_cast<bool>(line >> name);
}

}  // namespace

bool readCueSheet(const std::string& text, const std::filesystem::path& folder, DataTrack& track, std::string& error) {
    for (unsigned char c : text)
        if (c == 0 || (c < 0x20 && c != '\t' && c != '\r' && c != '\n')) {
            error = "not a disc image or cue sheet";
            return false;
        }
    std::istringstream lines(text);
    std::string line, file;
    bool anyFile = false, inDataTrack = false;
    while (std::getline(lines, line)) {
        std::istringstream words(line);
        std::string command;
        if (!(words >> command)) continue;
        command = upperAscii(command);
        if (command == "FILE") {
            if (!fileNameOf(words, file)) break;
            anyFile = true;
            inDataTrack = false;
            track.sectorSize = 0;
        } else if (command == "TRACK" && !inDataTrack) {
            std::string number, mode;
            words >> number >> mode;
            mode = upperAscii(mode);
            if (file.empty()) break;
            if (mode == "MODE1/2048") track.sectorSize = 2048;
            if (mode == "MODE1/2352") track.sectorSize = 2352;
            inDataTrack = track.sectorSize != 0;
        } else if (command == "INDEX" && inDataTrack) {
            std::string number, time;
            words >> number >> time;
            if (number != "01") continue;
            if (time != "00:00:00") {
                error = "the data track of the cue sheet does not begin its file";
                return false;
            }
            track.file = std::filesystem::path(file).is_absolute() ? std::filesystem::path(file) : folder / file;
            return true;
        }
    }
    error =
        anyFile ? "the cue sheet names no MODE1 data track at the start of a file" : "not a disc image or cue sheet";
    return false;
}

}  // namespace host
