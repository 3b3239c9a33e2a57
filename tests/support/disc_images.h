// Disc images made at test time from a folder, with genisoimage: each kind of names the
// program reads, and a cue sheet with a MODE1/2352 .bin made from an ISO.
#pragma once

#include <filesystem>
#include <string>

namespace testing_support {

// The cue sheets: MODE1/2352 raw sectors, the plain ISO as MODE1/2048, and a mixed-mode disc
// (the raw data track, then an audio track in the same .bin). primaryNames keeps the files'
// names (-relaxed-filenames); writersPrimaryNames has them changed to the writer's rules.
enum class ImageKind {
    primaryNames,
    writersPrimaryNames,
    level4,
    joliet,
    rockRidge,
    rawCueSheet,
    cueSheet2048,
    mixedModeCueSheet
};

// Makes the image of the folder in target's folder; returns what --cdrom is given (the
// .iso, or the .cue beside its .bin). A trimmed image ends at its last file's last sector,
// without the 150 sectors of padding the writer adds.
std::filesystem::path makeImage(const std::filesystem::path& source, const std::filesystem::path& target,
                                ImageKind kind, bool trimmed = false);

// The .bin of raw 2352-byte sectors (sync, header, data, error fields left zero) holding
// the ISO's 2048-byte sectors, then as many audio sectors as asked for, and a cue sheet.
void writeRawCueSheet(const std::filesystem::path& iso, const std::filesystem::path& bin,
                      const std::filesystem::path& cue, unsigned audioSectors = 0);

// Crafts an ISO file: every folder record in the folder at parentPath ("MODULES/A") whose
// plain name begins with the prefix is made to point at the extent of the folder named
// target there, as if all of them were that folder. Returns how many records were changed.
int pointFoldersAt(const std::filesystem::path& iso, const std::string& parentPath, const std::string& prefix,
                   const std::string& target);

}  // namespace testing_support
