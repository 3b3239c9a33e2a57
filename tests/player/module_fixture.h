// Demo modules reshaped for the player's tests: more positions in the order list, and a
// second subsong.
#pragma once

#include <string>
#include <vector>

namespace player_test {

// The demo module (one pattern) with as many patterns, each a copy of the first with its
// number as a volume command in row 0 of channel 4, played in the order given.
std::string moduleOfPatterns(const std::string& demoModule, int patterns, const std::vector<int>& orders);

// Two subsongs: positions 0 to 2 play patterns 0, 0 and 2, which ends by jumping back to
// position 0, so that position 3 (pattern 1) is reached only as a subsong of its own.
std::string moduleOfTwoSubsongs(const std::string& demoModule);

// The demo module with a name in sample slot 16 and audio, without a name, in slot 3.
std::string moduleWithUnnamedSamples(const std::string& demoModule);

// The demo module widened to a number of channels (a "nnCH" MOD), its four channels first
// and the same notes again in the last.
std::string moduleOfChannels(const std::string& demoModule, int channels);

// An XM of one pattern and five instruments: 1 named with a sample, 2 and 3 named without,
// 4 without a name, 5 named; a song message of its own is not in the format.
std::string xmWithInstrumentNames(const std::vector<std::string>& names);

// A module's cell: the effect and its parameter at a row and channel of a pattern.
void setEffect(std::string& module, int pattern, int row, int channel, int effect, int parameter);

}  // namespace player_test
