#include "player/terminal_modes.h"

#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <initializer_list>

namespace player {

namespace {

termios savedModes;
bool keysTaken = false;
bool cursorTaken = false;
volatile std::sig_atomic_t continued = 0;

constexpr char hideCursor[] = "\x1b[?25l";
constexpr char showCursor[] = "\x1b[?25h";

// Only calls that are safe in a signal handler.
void take() {
    if (keysTaken) {
        termios raw = savedModes;
        raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
        raw.c_cc[VMIN] = 0;
        raw.c_cc[VTIME] = 0;
        tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    }
    if (cursorTaken && write(STDOUT_FILENO, hideCursor, sizeof hideCursor - 1) < 0) return;
}

void giveBack() {
    if (keysTaken) tcsetattr(STDIN_FILENO, TCSANOW, &savedModes);
    if (cursorTaken && write(STDOUT_FILENO, showCursor, sizeof showCursor - 1) < 0) return;
}

void onEndingSignal(int signalNumber) {
    giveBack();
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
}

void onStop(int) {
    giveBack();
    std::signal(SIGTSTP, SIG_DFL);
    // The signal is held while its handler runs: let it through now, to stop here.
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTSTP);
    sigprocmask(SIG_UNBLOCK, &stop, nullptr);
    std::raise(SIGTSTP);
    // Continued.
    std::signal(SIGTSTP, onStop);
    take();
    continued = 1;
}

void onContinue(int) { continued = 1; }

}  // namespace

TerminalModes::TerminalModes() {
    // A stop by SIGSTOP runs no handler of ours: the continue says it too.
    std::signal(SIGCONT, onContinue);
    keysTaken = isatty(STDIN_FILENO) && tcgetattr(STDIN_FILENO, &savedModes) == 0;
    cursorTaken = isatty(STDOUT_FILENO);
    if (!keysTaken && !cursorTaken) return;
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) std::signal(signalNumber, onEndingSignal);
    std::signal(SIGTSTP, onStop);
    take();
}

TerminalModes::~TerminalModes() {
    std::signal(SIGCONT, SIG_DFL);
    giveBack();
    keysTaken = cursorTaken = false;
}

bool TerminalModes::takeContinued() {
    if (!continued) return false;
    continued = 0;
    return true;
}

}  // namespace player
