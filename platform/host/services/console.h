// The text console: lines written at its cursor in its colours (light grey on black), as
// the DOS console writes them onto the text screen. Each line also goes to the host's
// standard output through the front-end.
#pragma once

#include <functional>
#include <string>

#include "platform/host/machine/vga.h"

namespace host {

class Console {
public:
    explicit Console(Vga& vga) : vga_(vga) {}

    void writeLine(const std::string& cp437);
    void clearScreen();
    void home() {
        row_ = column_ = 0;
        vga_.setCursorCell(0);
    }

    std::function<void(const std::string& utf8Line)> hostOutput;

private:
    static constexpr uint8_t colours = 0x07;
    Vga& vga_;
    unsigned row_ = 0;
    unsigned column_ = 0;

    void put(uint8_t character);
    void newLine();
};

}  // namespace host
