// The records of one ISO 9660 folder, read by us one 2048-byte sector at a time. The
// library reads a folder of several sectors as one run of bytes, which is right in an ISO
// file but wrong inside the 2352-byte frames of a raw image; a sector at a time is right
// in both.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/host/cdrom/disc_image.h"

namespace host {

// Reads one sector of user data (2048 bytes); false when it cannot.
typedef std::function<bool(uint32_t sector, uint8_t* data)> SectorReader;

// The entries of the folder whose extent is given, by the names asked for ("." and ".."
// left out, as are links and folders moved elsewhere by Rock Ridge). False when a sector
// cannot be read.
bool readIsoFolder(const SectorReader& read, uint32_t sector, uint32_t size, FolderNames names,
                   std::vector<DiscEntry>& entries);

// A plain name without its ";1" version and without a final "." (a name with no
// extension).
std::string trimmedPrimaryName(std::string name);

// True when the folder's own record (its first, ".") carries Rock Ridge fields.
bool folderHasRockRidge(const SectorReader& read, uint32_t sector);

}  // namespace host
