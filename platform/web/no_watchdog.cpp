// The page runs no player process and holds no terminal of its own: a tab closed or a Worker
// ended leaves nothing behind for a watchdog to undo.
#include "platform/host/watchdog.h"

namespace host::watchdog {

void start() {}
void sayDone() {}
void watchGroup(pid_t) {}
void watchTerminalModes(const termios&) {}
void watchScreens(const char*, size_t) {}

}  // namespace host::watchdog
