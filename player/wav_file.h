// A whole module decoded into a WAV file (16-bit stereo PCM), or onto standard output.
#pragma once

#include <string>

#include "player/decoder.h"

namespace player {

// Plays the module through once into the file ("-": standard output). A target that
// cannot seek back (a pipe, a FIFO) gets the sizes first: a second decoder of the same
// module counts the frames before the first writes them. With standard error a terminal,
// a render that lasts shows its progress there. False with the reason when the file
// cannot be written.
bool renderToWav(Decoder& decoder, Decoder& counter, const std::string& path, std::string& error);

}  // namespace player
