// Colours sent to the terminal: true colour where it has it, else the nearest of the 256,
// 16 or 8 colours (bright foregrounds in bold there); with none, light backgrounds in
// reverse video. With few colours the choice is made per pair of text colours, so that
// every pair the system's screens put together stays two colours apart, not only bold and
// plain.
#pragma once

#include <array>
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

// A terminal's colour: its number in the depth's palette (the base colour 0-7 with 8 colours,
// where bright foregrounds are bold), or the red, green and blue themselves with true colour.
struct TerminalColour {
    int number = -1;  // -1 with true colour and without colours
    bool bold = false;
    Rgb rgb = {0, 0, 0};
    bool operator==(const TerminalColour& other) const = default;
};

// What the 16 text colours become, as foreground on each background and as background, for
// one depth and the colours the DAC gives them.
class ColourTable {
public:
    ColourTable(ColourDepth depth, const std::array<Rgb, 16>& colours);

    const TerminalColour& foreground(unsigned foreground, unsigned background) const {
        return foregrounds_[foreground & 0x0F][background & 0x0F];
    }
    const TerminalColour& background(unsigned colour) const { return backgrounds_[colour & 0x0F]; }

    // The SGR parameters ("38;2;r;g;b", "48;5;n", "1;33", "44", "7", ...); "" where the depth
    // has nothing to say.
    const std::string& foregroundParameters(unsigned foreground, unsigned background) const {
        return foregroundParameters_[foreground & 0x0F][background & 0x0F];
    }
    const std::string& backgroundParameters(unsigned colour) const { return backgroundParameters_[colour & 0x0F]; }

    const std::array<Rgb, 16>& colours() const { return colours_; }

private:
    std::array<Rgb, 16> colours_;
    std::array<std::array<TerminalColour, 16>, 16> foregrounds_;
    std::array<TerminalColour, 16> backgrounds_;
    std::array<std::array<std::string, 16>, 16> foregroundParameters_;
    std::array<std::string, 16> backgroundParameters_;
};

}  // namespace host
