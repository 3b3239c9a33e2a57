// How the options' folders, images and changers become drives of the PC: the same for the
// Linux program and the browser's, which differ only in what else they set up.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "linux_program/command_line.h"
#include "platform/host/cdrom/disc_changer.h"
#include "platform/host/pc.h"

namespace host {

// The host folder the path names, made absolute; false, with the reason, when it is none.
bool folderOf(const std::string& path, std::filesystem::path& folder, std::string& error);

// The program folder as drive C:, the current drive.
bool mapProgramFolder(Pc& machine, const std::string& path, std::string& error);

// The device as the CD-ROM drive at the drive option's letter, behind the extension.
void attachCdrom(Pc& machine, const DriveOption& drive, const std::shared_ptr<CdromDevice>& device);

// A changer of the drive option's folders and images (each checked now, so that a bad one
// is reported before anything runs).
bool mapChanger(Pc& machine, const DriveOption& drive, ChangerOrder order, std::string& error);

ChangerOrder changerOrderOf(const Options& options);

}  // namespace host
