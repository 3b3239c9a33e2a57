// What must be undone when we are ended outright (SIGKILL), where no handler of ours runs: a
// small process of ours that outlives only us. It holds one end of a socket whose other end
// only we hold; when that end closes without our word that all is undone, it ends the
// player's group and gives the terminal back as we would have. It stays in our process group,
// ignores the signals that end us, and keeps no descriptor but the socket and our standard
// ones.
#pragma once

#include <sys/types.h>
#include <termios.h>

#include <cstddef>

namespace host::watchdog {

// Starts it, once, before the first thing it would undo: the terminal's screens taken, or a
// player started. Without it (no fork) the rest does nothing.
void start();

// Our way out has run to its end (also said at exit): nothing is left for it to undo.
void sayDone();

// Each tells it the present state; all may be called from a signal handler.
// The player's process group, 0 for none.
void watchGroup(pid_t group);
// The terminal's modes as we found them, set back on our end: a player may leave its own.
void watchTerminalModes(const termios& modes);
// While our screens are up: the bytes that leave them (at most leaveLimit); null when not.
constexpr size_t leaveLimit = 256;
void watchScreens(const char* leave, size_t length);

}  // namespace host::watchdog
