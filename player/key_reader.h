// The keys typed in the player's terminal, as the PC's key codes: the host's own decoder
// tells an arrow's escape sequence from the Esc key, so that an arrow never reads as Esc.
#pragma once

#include <cstdint>
#include <vector>

#include "terminal/input_decoder.h"

namespace player {

class KeyReader {
public:
    // Waits up to the time for a key (a closed input waits all the same, so that the
    // caller's pace holds) and gives its codes: 27 for Esc, 0 and the scan code for an
    // arrow or a page key; none when nothing was typed.
    std::vector<uint8_t> next(int milliseconds);

private:
    bool readByte(uint8_t& byte);
    bool open_ = true;
    host::InputDecoder decoder_;
};

}  // namespace player
