#include "platform/host/frontend/terminal/terminal_front_end.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "platform/host/signals.h"
#include "platform/host/watchdog.h"

namespace host {

namespace {

// What a player may leave behind, undone: the character sets and the shift to G1, mouse
// reports, application keypad and cursor keys, bracketed paste, focus reports, insert mode;
// autowrap back on. Both screens are set so: leaving the alternate screen brings back the
// cursor state saved on entering it, character set included.
constexpr char saneModes[] =
    "\x1B(B\x1B)B\x0F\x1B[?9l\x1B[?1000l\x1B[?1001l\x1B[?1002l\x1B[?1003l\x1B[?1005l\x1B[?1006l\x1B[?1015l"
    "\x1B>\x1B[?1l\x1B[?2004l\x1B[?1004l\x1B[4l\x1B[?7h";
// The scroll region and origin mode too; these move the cursor home, so the cursor is put
// back where the terminal says it was.
constexpr char regionModes[] = "\x1B[?6l\x1B[r";
constexpr char enterAlternate[] = "\x1B[?1049h";
constexpr char leaveAlternate[] = "\x1B[?1049l";
constexpr char hideCursorSequence[] = "\x1B[?25l";
constexpr char showCursorSequence[] = "\x1B[?25h";
constexpr char clearSequence[] = "\x1B[0m\x1B[H\x1B[2J";
constexpr char plainSequence[] = "\x1B[0m";
// A region reset with the cursor kept where it was, by the terminal itself: for a terminal
// that does not tell where its cursor is.
constexpr char regionKeepingCursor[] = "\0337\033[r\0338";
constexpr auto frameInterval = std::chrono::milliseconds(16);
constexpr int cursorAnswerMilliseconds = 300;

// What the signal handlers need, kept where they may reach it safely. The modes are the
// terminal's as the program found them; a player may leave others behind.
termios savedModes;
bool modesSaved = false;
volatile sig_atomic_t terminalTaken = 0;
// A player draws on the alternate screen as our screens do, so that the normal one stays as
// the shell left it; the way out during a play leaves it.
volatile sig_atomic_t alternateLent = 0;
// What the terminal has: without an alternate screen the screens are drawn on the normal
// one, and cleared at the end.
bool useAlternateScreen = true;
bool useCursorHiding = true;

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

template <size_t N>
void writeSequence(const char (&sequence)[N]) {
    writeAll(sequence, N - 1);
}

// What leaves the screens: plain colours, the cursor shown, the normal screen as it was, the
// modes a player may have left undone.
std::string leaveSequence() {
    std::string leave = plainSequence;
    if (useCursorHiding) leave += showCursorSequence;
    leave += useAlternateScreen ? leaveAlternate : clearSequence;
    return leave + saneModes;
}

// Made when the screens are taken, for the handlers and the watchdog.
char leaveBytes[watchdog::leaveLimit];
size_t leaveLength = 0;

void restoreTerminal() {
    if (!terminalTaken && !alternateLent) return;
    if (modesSaved) tcsetattr(STDIN_FILENO, TCSANOW, &savedModes);
    writeAll(leaveBytes, leaveLength);
    terminalTaken = 0;
    alternateLent = 0;
    watchdog::watchScreens(nullptr, 0);
}

// The last step of the way out (after the player's group and the copies). What was not yet
// drawn is no longer wanted, and a terminal that stopped reading must not hold us up.
void restoreOnTheWayOut(int signalNumber, bool) {
    if (terminalTaken && signalNumber != SIGTSTP) tcflush(STDOUT_FILENO, TCOFLUSH);
    restoreTerminal();
}

bool terminalSize(int& columns, int& rows) {
    winsize size = {};
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return false;
    columns = size.ws_col;
    rows = size.ws_row;
    return true;
}

}  // namespace

TerminalFrontEnd::TerminalFrontEnd(const Vga& vga, const TerminalProfile& profile)
    : vga_(vga), painter_(profile.colours, glyphsFor(profile.codeset)) {
    utf8Input_ = profile.codeset == "UTF-8";
    if (!utf8Input_) typedUtf8_ = typedUtf8For(profile.codeset);
    useAlternateScreen = profile.alternateScreen;
    useCursorHiding = profile.cursorHiding;
    signals::setCleanup(signals::Step::terminal, restoreOnTheWayOut);
}

TerminalFrontEnd::~TerminalFrontEnd() { restoreTerminal(); }

void TerminalFrontEnd::take() {
    if (taken_) return;
    watchdog::start();
    if (!modesSaved) {
        modesSaved = tcgetattr(STDIN_FILENO, &savedModes) == 0;
        if (modesSaved) watchdog::watchTerminalModes(savedModes);
    }
    if (modesSaved) {
        termios raw = savedModes;
        cfmakeraw(&raw);
        raw.c_oflag |= OPOST | ONLCR;
        // The terminal's stop key (Ctrl-Z) stops us as it stops any program; Ctrl-C and
        // Ctrl-\ stay keys for the decoder.
        raw.c_lflag |= ISIG;
        raw.c_cc[VINTR] = raw.c_cc[VQUIT] = _POSIX_VDISABLE;
        tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    }
    const std::string leave = leaveSequence();
    leaveLength = std::min(leave.size(), sizeof leaveBytes);
    std::memcpy(leaveBytes, leave.data(), leaveLength);
    terminalTaken = 1;
    alternateLent = 0;
    watchdog::watchScreens(leaveBytes, leaveLength);
    makeScreenSane();
    if (useAlternateScreen) {
        writeSequence(enterAlternate);
        writeSequence(regionModes);
        writeSequence(saneModes);
    }
    if (useCursorHiding) writeSequence(hideCursorSequence);
    writeSequence(clearSequence);
    painter_.forget();
    shownColumns_ = shownRows_ = 0;
    taken_ = true;
}

// The screens are left as they were taken: the scroll region and origin mode as take() set
// them, since nothing drawn since changes them.
void TerminalFrontEnd::giveBack() {
    if (!taken_ && !alternateLent) return;
    restoreTerminal();
    taken_ = false;
}

// The normal screen as a player may have left it, made sane with its cursor where it was.
// A terminal that did not answer once is not asked again: the region is then reset with the
// cursor kept by the terminal, and origin mode is left to the alternate screen's reset.
void TerminalFrontEnd::makeScreenSane() {
    // Without an alternate screen the screens are drawn over the normal one and it is cleared
    // at the end: where its cursor stood does not matter.
    if (!useAlternateScreen) {
        writeSequence(regionModes);
        writeSequence(saneModes);
        return;
    }
    int row = 0, column = 0;
    if (modesSaved && !cursorSilent_) {
        if (askCursor(row, column)) {
            writeSequence(regionModes);
            writeSequence(saneModes);
            writeAll("\x1B[" + std::to_string(row) + ";" + std::to_string(column) + "H");
            return;
        }
        cursorSilent_ = true;
    }
    writeSequence(regionKeepingCursor);
    writeSequence(saneModes);
}

// The terminal's answer to a cursor report request (ESC [ row ; column R), in raw mode.
// Keys typed before it stay for the program. False when no answer comes in a moment.
bool TerminalFrontEnd::askCursor(int& row, int& column) {
    writeAll("\x1B[6n");
    std::string bytes;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(cursorAnswerMilliseconds);
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd watched = {STDIN_FILENO, POLLIN, 0};
        if (left.count() <= 0 || poll(&watched, 1, static_cast<int>(left.count())) <= 0) break;
        char byte = 0;
        if (read(STDIN_FILENO, &byte, 1) != 1) break;
        bytes += byte;
        if (byte != 'R') continue;
        const size_t start = bytes.rfind("\x1B[");
        if (start == std::string::npos) continue;
        int values[2] = {0, 0}, index = 0;
        bool wellFormed = true;
        for (size_t i = start + 2; i + 1 < bytes.size() && wellFormed; ++i) {
            const char c = bytes[i];
            if (c >= '0' && c <= '9' && values[index] < 10000)
                values[index] = values[index] * 10 + (c - '0');
            else if (c == ';' && index == 0)
                index = 1;
            else
                wellFormed = false;
        }
        if (!wellFormed || index != 1 || values[0] == 0 || values[1] == 0) continue;
        for (size_t i = 0; i < start; ++i) decoder_.feed(static_cast<uint8_t>(bytes[i]));
        row = values[0];
        column = values[1];
        return true;
    }
    for (char byte : bytes) decoder_.feed(static_cast<uint8_t>(byte));
    decoder_.expectLateCursorReport();
    return false;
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
        tooSmall_ = columns < 80 || rows < 25;
        if (tooSmall_) {
            // A terminal that takes window operations (xterm's CSI 8 ; rows ; columns t) grows
            // to fit, once asked; one that does not keeps the notice.
            if (!askedToGrow_)
                writeAll("\x1B[8;" + std::to_string(rows < 25 ? 25 : rows) + ";" +
                         std::to_string(columns < 80 ? 80 : columns) + "t");
            askedToGrow_ = true;
            writeAll("\x1B[1;1HQuorvista needs a terminal of at least 80x25; this one is " + std::to_string(columns) +
                     "x" + std::to_string(rows) + ". Please enlarge it.");
        }
    }
    if (columns < 80 || rows < 25) return;
    writeAll(painter_.paint(vga_));
}

// How much longer the rest of a pending key may take to come, from the last bytes.
int TerminalFrontEnd::escapeWaitLeft() const {
    const auto since =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - lastBytes_);
    return std::max(0, decoder_.waitMilliseconds() - static_cast<int>(since.count()));
}

void TerminalFrontEnd::readInput(int timeoutMilliseconds) {
    pollfd watched[2] = {{STDIN_FILENO, POLLIN, 0}, {signals::wakeDescriptor(), POLLIN, 0}};
    const int ready = poll(watched, 2, timeoutMilliseconds);
    if (ready == 0 && decoder_.pending() && escapeWaitLeft() == 0) decoder_.timeOut();
    if (ready <= 0) return;
    if (watched[1].revents & POLLIN) signals::drain();
    if (watched[0].revents & (POLLIN | POLLHUP | POLLERR)) {
        uint8_t bytes[256];
        const ssize_t count = read(STDIN_FILENO, bytes, sizeof bytes);
        lastBytes_ = std::chrono::steady_clock::now();
        // No more input will ever come: end as Ctrl-Break does.
        if (count == 0 || (count < 0 && errno != EINTR && errno != EAGAIN)) decoder_.breakRequested = true;
        for (ssize_t i = 0; i < count; ++i) {
            // Typed text in a one-byte character set reaches the decoder as UTF-8.
            if (bytes[i] < 0x80 || utf8Input_)
                decoder_.feed(bytes[i]);
            else
                for (char byte : typedUtf8_[bytes[i] - 0x80]) decoder_.feed(static_cast<uint8_t>(byte));
        }
    }
}

void TerminalFrontEnd::takeAgainIfContinued() {
    if (!signals::takeContinue()) return;
    if (!taken_) return;
    taken_ = false;
    take();
}

void TerminalFrontEnd::moveKeys(Keyboard& keyboard) {
    // Keys typed while the screen cannot be seen would act blind: they are dropped.
    if (!tooSmall_)
        for (uint8_t code : decoder_.codes) keyboard.press(code);
    decoder_.codes.clear();
    if (decoder_.breakRequested || signals::takeInterrupt()) keyboard.requestBreak();
}

void TerminalFrontEnd::collectKeys(Keyboard& keyboard, bool wait) {
    take();
    // Only the first look for a key after a player's run waits for one; a read (as after a
    // play from the list) ends the grace without a wait.
    const auto graceEnd = graceEnd_;
    graceEnd_ = {};
    for (;;) {
        takeAgainIfContinued();
        present();
        // Keys that came before the cursor's place count before any wait.
        moveKeys(keyboard);
        if (keyboard.breakRequested()) return;
        const bool waitHere = wait && !keyboard.waiting();
        const auto now = std::chrono::steady_clock::now();
        const bool inGrace = !wait && !keyboard.waiting() && now < graceEnd;
        int timeout = waitHere ? -1 : 0;
        if (decoder_.pending())
            timeout = escapeWaitLeft();
        else if (inGrace)
            timeout = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(graceEnd - now).count());
        readInput(timeout);
        signals::actOnSignals();
        moveKeys(keyboard);
        // A lone Esc is known for one only once nothing follows it.
        if (decoder_.pending()) continue;
        if (keyboard.waiting() || keyboard.breakRequested()) return;
        if (!waitHere && !inGrace) return;
    }
}

void TerminalFrontEnd::tick() {
    // The program puts up its display by hiding the cursor first.
    if (!taken_ && !vga_.cursorVisible()) take();
    takeAgainIfContinued();
    if (!taken_) return;
    if (std::chrono::steady_clock::now() - lastPresent_ >= frameInterval) present();
    // Keys typed while the program works (the disc request's settle wait) are read as they
    // come, so that an Esc and a key typed a second later stay two keys.
    readInput(0);
}

void TerminalFrontEnd::consoleLine(const std::string& utf8Line) {
    if (taken_)
        heldLines_.push_back(utf8Line);
    else
        FrontEnd::consoleLine(utf8Line);
}

// The player gets the terminal as it was found, on the alternate screen cleared; entering
// that screen again on its return saves no cursor over the normal screen's (each screen has
// its own), so the normal screen's cursor comes back where the shell left it.
void TerminalFrontEnd::stepAside() {
    if (!taken_ || !useAlternateScreen) return giveBack();
    if (modesSaved) tcsetattr(STDIN_FILENO, TCSANOW, &savedModes);
    if (useCursorHiding) writeSequence(showCursorSequence);
    writeSequence(clearSequence);
    writeSequence(saneModes);
    alternateLent = 1;
    terminalTaken = 0;
    taken_ = false;
}

void TerminalFrontEnd::comeBack() {
    take();
    graceEnd_ = std::chrono::steady_clock::now() + graceAfterPlayer;
}

bool TerminalFrontEnd::finish() {
    giveBack();
    for (const std::string& line : heldLines_) FrontEnd::consoleLine(line);
    heldLines_.clear();
    return true;
}

}  // namespace host
