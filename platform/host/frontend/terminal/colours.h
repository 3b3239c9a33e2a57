// Colours sent to the terminal: true colour where it has it, else the nearest of the 256,
// 16 or 8 colours (bright foregrounds in bold there); with none, light backgrounds in
// reverse video.
#pragma once

#include <cstdint>
#include <string>

namespace host {

enum class ColourDepth { trueColour, palette256, palette16, palette8, monochrome };

struct Rgb {
    uint8_t red, green, blue;
    bool operator==(const Rgb& other) const = default;
};

// The DAC's 6-bit values widened to 8 bits.
inline Rgb rgbOfDac(const uint8_t* dac) {
    auto widen = [](uint8_t v) { return static_cast<uint8_t>((v << 2) | (v >> 4)); };
    return {widen(dac[0]), widen(dac[1]), widen(dac[2])};
}

// The SGR parameters ("38;2;r;g;b", "48;5;n", "31", "1;33", "7", ...) for a foreground or
// background; "" where the depth has nothing to say.
std::string colourParameters(ColourDepth depth, const Rgb& colour, bool background);

}  // namespace host
