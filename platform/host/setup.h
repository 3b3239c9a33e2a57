// Builds the host PC from the command line's options.
#pragma once

#include <string>

#include "platform/host/command_line.h"
#include "platform/host/pc.h"

namespace host {

// False with a one-line reason when a folder or device cannot be used.
bool configurePc(Pc& machine, const Options& options, std::string& error);

}  // namespace host
