// What the terminal in use can do, from its terminfo entry, NO_COLOR, COLORTERM and the
// locale's character set.
#pragma once

#include <string>

#include "platform/host/frontend/terminal/colours.h"

namespace host {

struct TerminalProfile {
    ColourDepth colours = ColourDepth::palette16;
    bool alternateScreen = true;  // the screens are drawn on a screen of their own
    bool cursorHiding = true;
    bool cursorPlacing = true;  // without it no screen can be drawn
    std::string codeset = "UTF-8";
};

// From the environment of this process (TERM, NO_COLOR, COLORTERM, LC_ALL/LC_CTYPE/LANG).
TerminalProfile detectTerminal();

}  // namespace host
