#include "platform/host/dos_services/own_terminal.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <initializer_list>

namespace host {

void takeOwnTerminal(int terminal) {
    // The session's id is the player's, so its process group is too, as with a group of its own.
    setsid();
    ioctl(terminal, TIOCSCTTY, 0);
    for (int standard : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) dup2(terminal, standard);
}

}  // namespace host
