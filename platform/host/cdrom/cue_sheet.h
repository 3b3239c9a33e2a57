// What a cue sheet says of its first data track: the file that holds it and the size of
// each sector in that file.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace host {

struct DataTrack {
    std::filesystem::path file;  // relative names are taken from the cue sheet's folder
    std::string named;           // the name as the cue sheet gives it
    unsigned sectorSize = 0;     // 2048 (the user data alone) or 2352 (raw sectors)
};

// A cue sheet's lines may end in CR LF, LF or CR alone, and a UTF-8 byte-order mark may
// come first.
//
// False with a reason when the text is not a cue sheet or names no data track this program
// reads: a MODE1 track at the start of its file.
bool readCueSheet(const std::string& text, const std::filesystem::path& folder, DataTrack& track, std::string& error);

// The file a cue sheet names, as rippers write the name: the name as it stands; else, the
// same name without regard to case; else, for a path of another system (C:\Rips\disc.bin,
// a name with "\"), its last part beside the cue sheet, without regard to case. False when
// none is there. note says how the file was found when it was not by its name as it stands.
bool findTrackFile(const DataTrack& track, const std::filesystem::path& folder, std::filesystem::path& found,
                   std::string& note);

// True when the text is a cdrdao TOC file (its first word CD_ROM, CD_DA, CD_ROM_XA or CD_I).
bool isCdrdaoToc(const std::string& text);
// True when every file a TOC file names is named from the root ("/...").
bool tocNamesOnlyAbsoluteFiles(const std::string& text);
// The files a TOC file names (FILE and DATAFILE), as it names them.
std::vector<std::string> tocFiles(const std::string& text);
// The mode of a TOC file's first track (MODE1, MODE1_RAW, AUDIO, ...); empty for none.
std::string firstTocTrackMode(const std::string& text);

}  // namespace host
