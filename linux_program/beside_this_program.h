// The programs installed with this one (quorvista-window, quorvista-play) are found in this
// program's own folder, never looked up in the current folder or the PATH.
#pragma once

#include <string>

namespace host {

// The full path of NAME in the folder of the running program, read from the kernel's link
// to it. False with a reason when that link cannot be read: no guess is made.
bool besideThisProgram(const std::string& name, std::string& path, std::string& error,
                       const std::string& selfLink = "/proc/self/exe");

}  // namespace host
