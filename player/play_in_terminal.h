// The play of one module in its terminal: the sound on the device (or in silence, in step
// with the time played), the keys and what they do, and the screen redrawn.
#pragma once

#include <string>

#include "player/decoder.h"
#include "player/player_screen.h"

namespace player {

// Plays the module (the subsong and repeats chosen on the decoder) to its end or to Esc
// or q. The exit code: 0.
int playInTerminal(Decoder& decoder, const HeaderFacts& facts);

}  // namespace player
