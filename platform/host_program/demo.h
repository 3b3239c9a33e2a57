// The demo for a new user: the demo collection made once in the user's data folder, a
// configuration whose player is quorvista-play, and the four discs as a changer on D:.
#pragma once

#include <string>

#include "platform/host_program/command_line.h"

namespace host {

// Makes what is missing and points the options at it. False with a reason on failure.
bool prepareDemo(Options& options, std::string& error);

// The folder the demo lives in when none is given.
std::string defaultDemoFolder();

}  // namespace host
