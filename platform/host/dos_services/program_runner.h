// Program execution: the player runs as a host program, with the command tail split at
// blanks into its arguments and never through a shell.
#pragma once

#include <string>

#include "platform/host/dos_services/player_arguments.h"

namespace host {

struct Pc;

// Runs the program and waits for it. A program that cannot be found or started is a
// failed start, reported to nobody.
void runProgram(Pc& machine, const std::string& programPath, const std::string& commandTail);

// False where runProgram starts no program at all and plays the module itself.
bool startsPrograms();

}  // namespace host
