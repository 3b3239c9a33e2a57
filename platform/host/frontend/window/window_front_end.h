// The window front-end: the VGA picture itself in a window, scaled by whole numbers to fit;
// keys turned into the PC's codes as the terminal front-end turns them. Closing the window
// is Ctrl-Break. A player still runs in the terminal the program was started from.
#pragma once

#include <memory>

#include "platform/host/frontend/front_end.h"
#include "platform/host/machine/vga.h"

namespace host {

// Null with a reason when no window can be opened.
std::unique_ptr<FrontEnd> openWindowFrontEnd(const Vga& vga, std::string& error);

}  // namespace host
