// Program execution: the player runs as a host program, with the command tail split at
// blanks into its arguments and never through a shell.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace host {

struct Pc;

// Each blank-separated item of the tail; an item that is a DOS path on a mapped drive
// becomes the host path it names, or of a private copy when it names a file on an image.
// A file that cannot be copied gives the reason in failure (the first such). copiedFrom, when
// given, gets for each argument the DOS path that its private copy stands for, or nothing.
std::vector<std::string> playerArguments(Pc& machine, const std::string& commandTail, std::string& failure,
                                         std::vector<std::string>* copiedFrom = nullptr);

// Runs the program and waits for it. A program that cannot be found or started is a
// failed start, reported to nobody.
void runProgram(Pc& machine, const std::string& programPath, const std::string& commandTail);

}  // namespace host
