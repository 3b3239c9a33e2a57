// The PC of the browser's program, built from the same options as the Linux program's
// (the page passes them; the tests in node give them as a command line).
#pragma once

#include <string>

#include "linux_program/command_line.h"
#include "platform/host/pc.h"

namespace web {

// The demo collection made in the Worker's memory (once per start), with a configuration of
// its own; the options' program folder then points at it. False with a reason on failure.
bool prepareDemo(host::Options& options, std::string& error);

// The program folder as C:, the fixed drives and the CD-ROM changers of folders and images
// (with the demo, its four discs on D:), the clock and the CD-ROM version.
bool configureDrives(host::Pc& machine, const host::Options& options, std::string& error);

}  // namespace web
