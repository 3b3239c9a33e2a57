// quorvista --check: the program folder and the CD-ROM drives looked at as the system will
// read them, with what is wrong said in plain words and how to mend it. The system's own
// rules stay as they are (CR LF line ends, code page 437, the catalogue's columns); this is
// for the files a Linux user writes.
#pragma once

#include <cstdio>
#include <string>

#include "linux_program/command_line.h"
#include "platform/host/pc.h"

namespace host {

// Writes the findings to out and a progress line to progress (when it is a terminal).
// Returns 0 when all is well, 1 otherwise. The drives must be configured.
int checkCollection(Pc& machine, const Options& options, std::FILE* out, std::FILE* progress);

// Why the system cannot be started on the program folder, or "": VORLANDA.CFG or
// VORLANDA.DAT that is no regular file (a FIFO, a device), which the system would wait on
// for good.
std::string startUpRefusal(Pc& machine);

// One line for stderr at start-up when the configuration will not do what its writer meant
// (Linux line ends, a player that cannot be started), or "" when it looks sound.
std::string startUpWarning(Pc& machine);

// Why the system will find no disc when no CD-ROM drive is given, naming --cdrom and the
// configuration file; "" when one is given.
std::string noCdromDriveWarning(const Options& options);

// Whether the program folder (drive C:) holds VORLANDA.DAT as the system will look for it.
bool catalogueInProgramFolder(Pc& machine);
// The line for stderr after the system has ended for want of its catalogue.
std::string noCatalogueAdvice(const std::string& programFolder);

}  // namespace host
