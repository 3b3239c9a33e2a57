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

// A cue sheet's lines may end in CR LF, LF or CR alone, and a UTF-8 byte-order mark may
// come first.
//
// False with a reason when the text is not a cue sheet or names no data track this program
// reads: a MODE1 track at the start of its file.
bool readCueSheet(const std::string& text, const std::filesystem::path& folder, DataTrack& track, std::string& error);

// True when the text is a cdrdao TOC file (its first word CD_ROM, CD_DA, CD_ROM_XA or CD_I).
bool isCdrdaoToc(const std::string& text);
// True when every file a TOC file names is named from the root ("/...").
bool tocNamesOnlyAbsoluteFiles(const std::string& text);
// The mode of a TOC file's first track (MODE1, MODE1_RAW, AUDIO, ...); empty for none.
std::string firstTocTrackMode(const std::string& text);

}  // namespace host
