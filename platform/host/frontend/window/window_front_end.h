// The window front-end: the VGA picture itself in a window, scaled by whole numbers to fit
// (at the PC's 4:3 when asked), Alt+Enter for full screen; keys turned into the PC's codes
// as the terminal front-end turns them. A player runs in a terminal inside the window, which
// shows its screen and takes its keys until it ends. Closing the window is Ctrl-Break, and
// while a player runs a hang-up, which ends the player too.
#pragma once

#include <memory>
#include <string>

#include "platform/host/frontend/front_end.h"
#include "platform/host/machine/vga.h"

namespace host {

struct WindowSettings {
    bool pcAspect = false;  // the picture 4:3, as a PC's monitor showed it
    std::string sizeFile;   // where the window's size is kept, "" for nowhere
};

// Null with a reason when no window can be opened.
std::unique_ptr<FrontEnd> openWindowFrontEnd(const Vga& vga, const WindowSettings& settings, std::string& error);

// A problem the program would tell on its standard error, shown in a box of its own, as
// nobody reads standard error of a program started from a desktop. Waits for the box to be
// closed; nothing when no box can be shown.
void showProblem(const std::string& utf8Text);

// A line beside the title, for what a person should know while the system runs.
void setTitleNote(const std::string& utf8Note);

// The system's console lines so far (start-up messages, the input/output error report).
std::string consoleLinesShown();

}  // namespace host
