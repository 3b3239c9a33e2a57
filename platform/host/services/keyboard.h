// The keyboard buffer: one code per read, an extended key as 0 and its scan code.
#pragma once

#include <cstdint>
#include <deque>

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

// Scan codes of the two-code keys.
namespace scanCode {
constexpr uint8_t f1 = 59;  // F1 to F10 are 59 to 68
constexpr uint8_t home = 71;
constexpr uint8_t up = 72;
constexpr uint8_t pageUp = 73;
constexpr uint8_t left = 75;
constexpr uint8_t right = 77;
constexpr uint8_t end = 79;
constexpr uint8_t down = 80;
constexpr uint8_t pageDown = 81;
constexpr uint8_t insert = 82;
constexpr uint8_t del = 83;
}  // namespace scanCode

}  // namespace host
