// The keyboard buffer: one code per read, an extended key as 0 and its scan code.
#pragma once

#include <cstdint>
#include <deque>

#include "terminal/scan_codes.h"

namespace host {

class Keyboard {
public:
    void press(uint8_t code) { codes_.push_back(code); }
    void pressExtended(uint8_t scanCode) {
        codes_.push_back(0);
        codes_.push_back(scanCode);
    }
    bool waiting() const { return !codes_.empty(); }
    uint8_t take() {
        const uint8_t code = codes_.front();
        codes_.pop_front();
        return code;
    }

    // Ctrl-Break: the program ends at its next keyboard call.
    void requestBreak() { breakRequested_ = true; }
    bool breakRequested() const { return breakRequested_; }

private:
    std::deque<uint8_t> codes_;
    bool breakRequested_ = false;
};

}  // namespace host
