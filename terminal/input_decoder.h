// Turns the bytes a terminal sends into the PC's key codes: printable characters as their
// code page 437 codes, the cursor, page and function keys as 0 and their scan code, Alt
// with a letter, a digit, '-' or '=' as 0 and the scan code the PC gives for it, Enter 13,
// Ctrl-J 10, Esc 27, Backspace 8, Tab 9; Ctrl-C is Ctrl-Break. Characters that code page
// 437 lacks, Alt keys the PC has no code for and sequences it does not know are dropped.
//
// An Esc key and the first byte of what a key sends look alike: bytes that come within the
// escape delay of one another belong to one key, so a lone Esc is known for one only once
// the delay has passed with nothing more. The reader waits waitMilliseconds() for more
// bytes and calls timeOut() when none came.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

class InputDecoder {
public:
    // ESCDELAY from the environment, in milliseconds, as curses takes it; 25 without it.
    static int escapeDelayOfEnvironment();

    explicit InputDecoder(int escapeDelayMilliseconds = escapeDelayOfEnvironment())
        : escapeDelay_(escapeDelayMilliseconds) {}

    void feed(uint8_t byte);
    // The escape delay passed with nothing more: what is pending is complete (a lone Esc is
    // the Esc key, Esc O is Alt+O) or dropped.
    void timeOut();
    bool pending() const { return !sequence_.empty(); }
    // The terminal was asked where its cursor is and did not answer in time: its answer
    // (ESC [ row ; column R) may still come, and is then dropped rather than read as F3.
    void expectLateCursorReport() { lateCursorReport_ = true; }
    // How long to wait for the rest of a pending key before timeOut(); -1 when none is pending.
    int waitMilliseconds() const { return pending() ? escapeDelay_ : -1; }

    std::vector<uint8_t> codes;
    bool breakRequested = false;

private:
    int escapeDelay_;
    std::string sequence_;       // an escape sequence or UTF-8 character still coming in
    bool altCharacter_ = false;  // the UTF-8 character coming in was typed with Alt
    bool lateCursorReport_ = false;
    void afterEscape(uint8_t byte);
    void finishEscape();
    void finishUtf8();
};

}  // namespace host
