#include "platform/host/frontend/terminal/terminal_front_end.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>

namespace host {

namespace {

constexpr char takeSequence[] = "\x1B[?1049h\x1B[?25l\x1B[0m\x1B[2J";
constexpr char restoreSequence[] = "\x1B[0m\x1B[?25h\x1B[?1049l";
constexpr auto frameInterval = std::chrono::milliseconds(16);
constexpr int escapeWaitMilliseconds = 30;

// What the signal handlers need, kept where they may reach it safely. The modes are the
// terminal's as the program found them; a player may leave others behind.
termios savedModes;
bool modesSaved = false;
volatile sig_atomic_t terminalTaken = 0;
volatile sig_atomic_t interruptSeen = 0;
int wakePipe[2] = {-1, -1};

void writeAll(const char* data, size_t size) {
    while (size > 0) {
        const ssize_t written = write(STDOUT_FILENO, data, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            return;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
}

void writeAll(const std::string& text) { writeAll(text.data(), text.size()); }

void restoreTerminal() {
    if (!terminalTaken) return;
    if (modesSaved) tcsetattr(STDIN_FILENO, TCSANOW, &savedModes);
    writeAll(restoreSequence, sizeof restoreSequence - 1);
    terminalTaken = 0;
}

// Wakes the key wait; a full pipe means it is awake already.
void wakeUp() {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(wakePipe[1], &byte, 1);
}

void onInterrupt(int) {
    interruptSeen = 1;
    wakeUp();
}

void onResize(int) { wakeUp(); }

void onTermination(int signalNumber) {
    restoreTerminal();
    _exit(128 + signalNumber);
}

void onCrash(int signalNumber) {
    restoreTerminal();
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
}

void installHandler(int signalNumber, void (*handler)(int)) {
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(signalNumber, &action, nullptr);
}

bool terminalSize(int& columns, int& rows) {
    winsize size = {};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return false;
    columns = size.ws_col;
    rows = size.ws_row;
    return true;
}

}  // namespace

TerminalFrontEnd::TerminalFrontEnd(const Vga& vga) : vga_(vga), painter_(detectColourDepth()) {
    // Close-on-exec: the player has no business with it.
    [[maybe_unused]] const int made = pipe2(wakePipe, O_NONBLOCK | O_CLOEXEC);
    installHandler(SIGINT, onInterrupt);
    installHandler(SIGWINCH, onResize);
    for (int signalNumber : {SIGTERM, SIGHUP, SIGQUIT}) installHandler(signalNumber, onTermination);
    for (int signalNumber : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) installHandler(signalNumber, onCrash);
}

TerminalFrontEnd::~TerminalFrontEnd() { restoreTerminal(); }

void TerminalFrontEnd::take() {
    if (taken_) return;
    if (!modesSaved) modesSaved = tcgetattr(STDIN_FILENO, &savedModes) == 0;
    if (modesSaved) {
        termios raw = savedModes;
        cfmakeraw(&raw);
        raw.c_oflag |= OPOST | ONLCR;
        tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    }
    terminalTaken = 1;
    writeAll(takeSequence, sizeof takeSequence - 1);
    painter_.forget();
    shownColumns_ = shownRows_ = 0;
    taken_ = true;
}

void TerminalFrontEnd::giveBack() {
    if (!taken_) return;
    restoreTerminal();
    taken_ = false;
}

void TerminalFrontEnd::present() {
    lastPresent_ = std::chrono::steady_clock::now();
    int columns = 80, rows = 25;
    terminalSize(columns, rows);
    if (columns != shownColumns_ || rows != shownRows_) {
        shownColumns_ = columns;
        shownRows_ = rows;
        writeAll("\x1B[0m\x1B[2J");
        painter_.forget();
        if (columns < 80 || rows < 25) {
            writeAll("\x1B[1;1HQuorvista needs a terminal of at least 80x25; this one is " + std::to_string(columns) +
                     "x" + std::to_string(rows) + ". Please enlarge it.");
        }
    }
    if (columns < 80 || rows < 25) return;
    writeAll(painter_.paint(vga_));
}

void TerminalFrontEnd::readInput(int timeoutMilliseconds) {
    pollfd watched[2] = {{STDIN_FILENO, POLLIN, 0}, {wakePipe[0], POLLIN, 0}};
    const int ready = poll(watched, 2, timeoutMilliseconds);
    if (ready == 0 && decoder_.pending()) decoder_.timeOut();
    if (ready <= 0) return;
    if (watched[1].revents & POLLIN) {
        char drained[64];
        while (read(wakePipe[0], drained, sizeof drained) > 0) {
        }
    }
    if (watched[0].revents & (POLLIN | POLLHUP | POLLERR)) {
        uint8_t bytes[256];
        const ssize_t count = read(STDIN_FILENO, bytes, sizeof bytes);
        // No more input will ever come: end as Ctrl-Break does.
        if (count == 0 || (count < 0 && errno != EINTR && errno != EAGAIN)) decoder_.breakRequested = true;
        for (ssize_t i = 0; i < count; ++i) decoder_.feed(bytes[i]);
    }
}

void TerminalFrontEnd::collectKeys(Keyboard& keyboard, bool wait) {
    take();
    for (;;) {
        present();
        const bool waitHere = wait && !keyboard.waiting();
        readInput(decoder_.pending() ? escapeWaitMilliseconds : waitHere ? -1 : 0);
        for (uint8_t code : decoder_.codes) keyboard.press(code);
        decoder_.codes.clear();
        if (decoder_.breakRequested || interruptSeen) keyboard.requestBreak();
        // A lone Esc is known for one only once nothing follows it.
        if (decoder_.pending()) continue;
        if (!waitHere || keyboard.waiting() || keyboard.breakRequested()) return;
    }
}

void TerminalFrontEnd::tick() {
    // The program puts up its display by hiding the cursor first.
    if (!taken_ && !vga_.cursorVisible()) take();
    if (taken_ && std::chrono::steady_clock::now() - lastPresent_ >= frameInterval) present();
}

void TerminalFrontEnd::consoleLine(const std::string& utf8Line) {
    if (taken_)
        heldLines_.push_back(utf8Line);
    else
        FrontEnd::consoleLine(utf8Line);
}

void TerminalFrontEnd::stepAside() { giveBack(); }

void TerminalFrontEnd::comeBack() { take(); }

bool TerminalFrontEnd::finish() {
    giveBack();
    for (const std::string& line : heldLines_) FrontEnd::consoleLine(line);
    heldLines_.clear();
    return true;
}

}  // namespace host
