// A player given a terminal of its own (the window's): the terminal becomes the controlling
// terminal of a new session led by the player, and its standard input, output and error.
#pragma once

namespace host {

// In the child between fork and exec: only async-signal-safe calls.
void takeOwnTerminal(int terminal);

}  // namespace host
