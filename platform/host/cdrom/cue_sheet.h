// What a cue sheet says of its first data track: the file that holds it and the size of
// each sector in that file.
#pragma once

#include <filesystem>
#include <string>

namespace host {

struct DataTrack {
    std::filesystem::path file;  // relative names are taken from the cue sheet's folder
    unsigned sectorSize = 0;     // 2048 (the user data alone) or 2352 (raw sectors)
};

// False with a reason when the text is not a cue sheet or names no data track this program
// reads: a MODE1 track at the start of its file.
bool readCueSheet(const std::string& text, const std::filesystem::path& folder, DataTrack& track, std::string& error);

}  // namespace host
