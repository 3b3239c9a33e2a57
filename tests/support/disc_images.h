// Disc images made at test time from a folder, with genisoimage: each kind of names the
// program reads, and a cue sheet with a MODE1/2352 .bin made from an ISO.
#pragma once

#include <filesystem>
#include <string>

namespace testing_support {

enum class ImageKind { primaryNames, level4, joliet, rockRidge, rawCueSheet };

// Makes the image of the folder in target's folder; returns what --cdrom is given (the
// .iso, or the .cue beside its .bin).
std::filesystem::path makeImage(const std::filesystem::path& source, const std::filesystem::path& target,
                                ImageKind kind);

// The .bin of raw 2352-byte sectors (sync, header, data, error fields left zero) holding
// the ISO's 2048-byte sectors, and a cue sheet naming it.
void writeRawCueSheet(const std::filesystem::path& iso, const std::filesystem::path& bin,
                      const std::filesystem::path& cue);

}  // namespace testing_support
