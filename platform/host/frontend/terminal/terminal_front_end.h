// The terminal front-end: the text screen drawn into the terminal at most about 60 times a
// second and whenever the program waits for a key, the keys read back as the PC's codes.
// The terminal is taken (raw mode, alternate screen, hidden cursor) once the program puts
// up its display, and given back on every way out: the end of the run, and as the last step
// of the host's way out on a signal, a crash or a stop (SIGTSTP); it is taken again on
// SIGCONT. A player's run gets it in its own modes on the alternate screen, cleared.
#pragma once

#include <array>
#include <chrono>
#include <string>
#include <vector>

#include "platform/host/frontend/front_end.h"
#include "platform/host/frontend/terminal/screen_painter.h"
#include "platform/host/frontend/terminal/terminal_profile.h"
#include "platform/host/machine/vga.h"
#include "terminal/input_decoder.h"

namespace host {

class TerminalFrontEnd : public FrontEnd {
public:
    TerminalFrontEnd(const Vga& vga, const TerminalProfile& profile);
    ~TerminalFrontEnd() override;

    void collectKeys(Keyboard& keyboard, bool wait) override;
    void tick() override;
    void consoleLine(const std::string& utf8Line) override;
    void stepAside() override;
    void comeBack() override;
    bool finish() override;

private:
    const Vga& vga_;
    ScreenPainter painter_;
    InputDecoder decoder_;
    bool taken_ = false;
    std::vector<std::string> heldLines_;  // console lines while the terminal is ours
    std::chrono::steady_clock::time_point lastPresent_;
    int shownColumns_ = 0, shownRows_ = 0;
    bool tooSmall_ = false;     // the notice to enlarge the terminal is up
    bool askedToGrow_ = false;  // the terminal was asked once to grow to 80x25
    bool utf8Input_ = true;
    bool cursorSilent_ = false;  // the terminal once did not say where its cursor is
    // Until then the first look for a waiting key waits for one: set as a player's run ends.
    std::chrono::steady_clock::time_point graceEnd_;
    std::array<std::string, 128> typedUtf8_;  // bytes 80h-FFh of a one-byte character set
    // When the last bytes came: an Esc is told from the start of a key's sequence by the time
    // between bytes as they arrive, so the terminal is read while the program works too.
    std::chrono::steady_clock::time_point lastBytes_;

    void take();
    void takeAgainIfContinued();
    void giveBack();
    void makeScreenSane();
    bool askCursor(int& row, int& column);
    void present();
    void readInput(int timeoutMilliseconds);
    int escapeWaitLeft() const;
    void moveKeys(Keyboard& keyboard);
};

}  // namespace host
