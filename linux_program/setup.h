// Builds the host PC from the command line's options. Everything the options name is looked
// at before the demo writes anything: drives first, then what the front-end will need, and
// only then the demo's own drives and the front-end itself.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "linux_program/command_line.h"
#include "platform/host/pc.h"

namespace host {

// Opens the window front-end: null with a reason when it cannot.
typedef std::function<std::unique_ptr<FrontEnd>(const Vga& vga, std::string& error)> WindowOpener;

// Maps the program folder as C: (unless the demo brings it) and the drives given, and sets
// the clock and the CD-ROM version. False with a reason when a folder or device cannot be used.
bool configureDrives(Pc& machine, const Options& options, std::string& error);

// False with a reason when the chosen front-end cannot run here or a file it is to write
// cannot be written.
bool checkFrontEnd(const Options& options, std::string& error);

// Maps the demo's program folder as C: and its discs as a changer on D:.
bool mapDemoDrives(Pc& machine, const Options& options, std::string& error);

// openWindow is empty in a program built without the window front-end.
bool openFrontEnd(Pc& machine, const Options& options, const WindowOpener& openWindow, std::string& error);

}  // namespace host
