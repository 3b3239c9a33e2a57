// Files read whole (VORLANDA.CFG, VORLANDA.DAT, the configuration file, a cue sheet, the
// mount table), only when they are regular files, and bounded: a FIFO or a device under
// such a name would hold a read up for good.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>

namespace host {

// False with the reason ("is a FIFO, not a file") for anything but a regular file, which is
// then never opened.
bool isRegularFile(const std::filesystem::path& path, std::string& reason);

// The bytes of a regular file of at most largest bytes; false with the reason when it is
// none, is larger or cannot be read. Opened without waiting, in case it was swapped for a
// FIFO meanwhile.
bool readRegularFile(const std::filesystem::path& path, off_t largest, std::string& bytes, std::string& reason);

}  // namespace host
