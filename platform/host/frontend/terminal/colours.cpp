#include "platform/host/frontend/terminal/colours.h"

namespace host {

namespace {

int distance(const Rgb& a, int red, int green, int blue) {
    const int dr = a.red - red, dg = a.green - green, db = a.blue - blue;
    return dr * dr + dg * dg + db * db;
}

// The 6 x 6 x 6 cube and the grey ramp of the 256-colour palette (the first 16 vary from
// one terminal to the next, so they are left out).
int nearest256(const Rgb& colour) {
    static const int levels[6] = {0, 95, 135, 175, 215, 255};
    int best = 16, bestDistance = 1 << 30;
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b) {
                const int d = distance(colour, levels[r], levels[g], levels[b]);
                if (d < bestDistance) bestDistance = d, best = 16 + 36 * r + 6 * g + b;
            }
    for (int grey = 0; grey < 24; ++grey) {
        const int level = 8 + 10 * grey;
        const int d = distance(colour, level, level, level);
        if (d < bestDistance) bestDistance = d, best = 232 + grey;
    }
    return best;
}

// The 16 ANSI colours in their usual VGA shades, in ANSI order.
int nearest16(const Rgb& colour) {
    static const Rgb ansi[16] = {
        {0, 0, 0},     {170, 0, 0},     {0, 170, 0},    {170, 85, 0},    {0, 0, 170},   {170, 0, 170},
        {0, 170, 170}, {170, 170, 170}, {85, 85, 85},   {255, 85, 85},   {85, 255, 85}, {255, 255, 85},
        {85, 85, 255}, {255, 85, 255},  {85, 255, 255}, {255, 255, 255},
    };
    int best = 0, bestDistance = 1 << 30;
    for (int i = 0; i < 16; ++i) {
        const int d = distance(colour, ansi[i].red, ansi[i].green, ansi[i].blue);
        if (d < bestDistance) bestDistance = d, best = i;
    }
    return best;
}

int nearest8(const Rgb& colour) {
    static const Rgb ansi[8] = {{0, 0, 0},   {170, 0, 0},   {0, 170, 0},   {170, 85, 0},
                                {0, 0, 170}, {170, 0, 170}, {0, 170, 170}, {170, 170, 170}};
    int best = 0, bestDistance = 1 << 30;
    for (int i = 0; i < 8; ++i) {
        const int d = distance(colour, ansi[i].red, ansi[i].green, ansi[i].blue);
        if (d < bestDistance) bestDistance = d, best = i;
    }
    return best;
}

// Relative lightness in thousandths (Rec. 709 weights); a background above this is a
// highlight and is shown in reverse video without colours. The system's grey-green field
// is about 340, its green and cyan bars 480 and more.
int lightness(const Rgb& colour) { return (2126 * colour.red + 7152 * colour.green + 722 * colour.blue) / 2550; }
constexpr int reverseAbove = 400;

}  // namespace

std::string colourParameters(ColourDepth depth, const Rgb& colour, bool background) {
    switch (depth) {
        case ColourDepth::trueColour:
            return std::string(background ? "48;2;" : "38;2;") + std::to_string(colour.red) + ";" +
                   std::to_string(colour.green) + ";" + std::to_string(colour.blue);
        case ColourDepth::palette256:
            return std::string(background ? "48;5;" : "38;5;") + std::to_string(nearest256(colour));
        case ColourDepth::palette8: {
            // Eight backgrounds only; the bright foregrounds are the bold ones.
            const int index = nearest16(colour);
            if (background) return std::to_string(40 + nearest8(colour));
            return std::string(index >= 8 ? "1;" : "22;") + std::to_string(30 + index % 8);
        }
        case ColourDepth::monochrome:
            if (!background) return "";
            return lightness(colour) > reverseAbove ? "7" : "27";
        case ColourDepth::palette16:
        default: {
            const int index = nearest16(colour);
            const int base = (background ? 40 : 30) + (index >= 8 ? 60 : 0);
            return std::to_string(base + index % 8);
        }
    }
}

}  // namespace host
