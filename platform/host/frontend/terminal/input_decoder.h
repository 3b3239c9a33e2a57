// Turns the bytes a terminal sends into the PC's key codes: printable characters as their
// code page 437 codes, the cursor, page and function keys as 0 and their scan code, Enter
// 13, Esc 27, Backspace 8, Tab 9; Ctrl-C is Ctrl-Break. Characters that code page 437
// lacks and sequences it does not know are dropped.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

class InputDecoder {
public:
    void feed(uint8_t byte);
    // Nothing more came after a lone Esc: it was the Esc key.
    void timeOut();
    bool pending() const { return !sequence_.empty(); }

    std::vector<uint8_t> codes;
    bool breakRequested = false;

private:
    std::string sequence_;  // an escape sequence or UTF-8 character still coming in
    void finishEscape();
    void finishUtf8();
};

}  // namespace host
