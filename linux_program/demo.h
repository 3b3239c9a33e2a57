// The demo for a new user: the demo collection made once in the user's data folder, a
// configuration whose player is quorvista-play, and the four discs as a changer on D:.
#pragma once

#include <string>

#include "linux_program/command_line.h"

namespace host {

// Makes what is missing and points the options' program folder at it. False with a reason
// on failure.
bool prepareDemo(Options& options, std::string& error);

// The demo's four discs, as a changer on D:.
DriveOption demoChanger(const std::string& folder);

// The folder the demo lives in when none is given.
std::string defaultDemoFolder();

}  // namespace host
