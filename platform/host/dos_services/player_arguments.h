// The player's arguments from the system's command tail, split at blanks and never read by
// a shell.
#pragma once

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

}  // namespace host
