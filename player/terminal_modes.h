// The player's terminal: keys read one at a time without echo, the cursor hidden while the
// block is redrawn, and all of it given back at the end, on a signal, and on a stop.
#pragma once

namespace player {

class TerminalModes {
public:
    // Takes the terminal when standard input (keys) and output (cursor) are one.
    TerminalModes();
    ~TerminalModes();
    TerminalModes(const TerminalModes&) = delete;
    TerminalModes& operator=(const TerminalModes&) = delete;

    // True once after the player was stopped and continued: the time since is not played,
    // and the screen wants a full redraw.
    static bool takeContinued();
};

}  // namespace player
