// A whole module decoded into a WAV file (16-bit stereo PCM).
#pragma once

#include <string>

#include "player/decoder.h"

namespace player {

// Plays the module through once into the file. False with the reason when the file
// cannot be written.
bool renderToWav(Decoder& decoder, const std::string& path, std::string& error);

}  // namespace player
