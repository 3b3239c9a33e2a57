// What a person sees and types: the terminal, a window, or a script for tests.
#pragma once

#include <chrono>
#include <string>

#include "platform/grace_after_player.h"
#include "platform/host/services/keyboard.h"

namespace host {

// The grace after a player's run, as every platform gives it.
constexpr auto graceAfterPlayer = std::chrono::milliseconds(platform::graceAfterPlayerMilliseconds);

class FrontEnd {
public:
    virtual ~FrontEnd() = default;

    // Moves the keys typed so far into the keyboard; with wait, returns only once there is
    // at least one or a break was asked for. The screen is shown first.
    virtual void collectKeys(Keyboard& keyboard, bool wait) = 0;
    // Called while the program works without asking for keys, to show the screen now and then.
    virtual void tick() {}
    // A console line of the program, for the host's standard output.
    virtual void consoleLine(const std::string& utf8Line);
    // A player takes the terminal, then gives it back.
    virtual void stepAside() {}
    virtual void comeBack() {}
    // Between the two: a terminal of the front-end's own for the player (its standard input,
    // output and error), or -1 for the one the program was started from.
    virtual int terminalForPlayer() { return -1; }
    // While a player runs: a descriptor of the front-end's own to watch (-1 for none), and
    // what to do when it is ready (a window reads its display, to learn when it has gone).
    virtual int descriptorDuringPlay() { return -1; }
    virtual void descriptorReady() {}
    // Between the two: the player could not start or failed at once. The line (what ran, how
    // it ended) is shown below the player's output, which stays in sight for a while.
    virtual void playerFailed(const std::string& utf8Line);
    // A player that could not be started at all: the line shown as after a failed run.
    void playerNotStarted(const std::string& utf8Line) {
        stepAside();
        playerFailed(utf8Line);
        comeBack();
    }
    // The run ends: show the last screen, give the terminal back. False when a file asked
    // for could not be written.
    virtual bool finish() { return true; }
};

}  // namespace host
