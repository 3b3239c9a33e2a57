#include "platform/host/watchdog.h"

#include <fcntl.h>
#include <linux/close_range.h>
#include <signal.h>
#include <sys/socket.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

namespace host::watchdog {

namespace {

struct State {
    bool done = false;  // our way out has undone it all
    pid_t group = 0;
    bool modesKnown = false;
    termios modes = {};
    size_t leaveLength = 0;  // 0: our screens are not up
    char leave[leaveLimit] = {};
};

State state;
int socketEnd = -1;  // ours; the watchdog holds the other

constexpr int groupEndTries = 100;
constexpr timespec groupEndPause = {0, 10 * 1000 * 1000};  // 100 of them: one second

void tell() {
    if (socketEnd < 0) return;
    ssize_t sent;
    do sent = send(socketEnd, &state, sizeof state, MSG_NOSIGNAL);
    while (sent < 0 && errno == EINTR);
}

void writeAll(int descriptor, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t written = write(descriptor, data, size);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        data += written;
        size -= static_cast<size_t>(written);
    }
}

// The terminal given back at once, before the shell that waited for us writes to it; then the
// player's group ended, and the modes set again after whatever its way out left.
void giveTerminalBack(const State& last) {
    for (int descriptor : {STDIN_FILENO, STDOUT_FILENO}) {
        if (!isatty(descriptor)) continue;
        if (last.modesKnown) tcsetattr(descriptor, TCSANOW, &last.modes);
        if (last.leaveLength > 0) {
            // What we had not yet drawn is no longer wanted; a terminal that stopped reading
            // must not hold the watchdog up.
            tcflush(descriptor, TCOFLUSH);
            writeAll(descriptor, last.leave, last.leaveLength);
        }
        return;
    }
}

void undo(const State& last) {
    // Only what we or a player had changed: the shell may have its own modes set by now.
    if (last.group <= 0 && last.leaveLength == 0) return;
    giveTerminalBack(last);
    if (last.group <= 0 || kill(-last.group, SIGTERM) != 0) return;
    kill(-last.group, SIGCONT);
    for (int i = 0; i < groupEndTries && kill(-last.group, 0) == 0; ++i) nanosleep(&groupEndPause, nullptr);
    kill(-last.group, SIGKILL);
    State after = last;
    after.leaveLength = 0;
    giveTerminalBack(after);
}

[[noreturn]] void watch(int end) {
    struct sigaction ignore = {};
    ignore.sa_handler = SIG_IGN;
    for (int signalNumber :
         {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGTTIN, SIGTTOU, SIGPIPE, SIGWINCH, SIGALRM, SIGCHLD, SIGCONT})
        sigaction(signalNumber, &ignore, nullptr);
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    State last;
    for (;;) {
        State next;
        const ssize_t got = recv(end, &next, sizeof next, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got == static_cast<ssize_t>(sizeof next)) {
            last = next;
            continue;
        }
        // Our end closed: we are gone, with or without the way out.
        if (!last.done) undo(last);
        _exit(0);
    }
}

}  // namespace

void start() {
    if (socketEnd >= 0) return;
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) return;
    const pid_t child = fork();
    if (child == 0) {
        close(ends[0]);
        // Nothing of ours but the standard descriptors: a pipe or file it held would keep
        // a reader waiting for its end.
        if (ends[1] != 3) {
            dup2(ends[1], 3);
            close(ends[1]);
        }
        close_range(4, ~0U, 0);
        watch(3);
    }
    close(ends[1]);
    if (child < 0) {
        close(ends[0]);
        return;
    }
    socketEnd = ends[0];
    tell();
    std::atexit(sayDone);
}

void sayDone() {
    state.done = true;
    tell();
}

void watchGroup(pid_t group) {
    state.group = group;
    tell();
}

void watchTerminalModes(const termios& modes) {
    state.modes = modes;
    state.modesKnown = true;
    tell();
}

void watchScreens(const char* leave, size_t length) {
    if (leave == nullptr || length > leaveLimit) length = 0;
    if (length > 0) std::memcpy(state.leave, leave, length);
    state.leaveLength = length;
    tell();
}

}  // namespace host::watchdog
