#include "platform/host/frontend/terminal/colours.h"

#include <vector>

namespace host {

namespace {

int distance(const Rgb& a, const Rgb& b) {
    const int dr = a.red - b.red, dg = a.green - b.green, db = a.blue - b.blue;
    return dr * dr + dg * dg + db * db;
}

// Relative lightness in thousandths (Rec. 709 weights).
int lightness(const Rgb& colour) { return (2126 * colour.red + 7152 * colour.green + 722 * colour.blue) / 2550; }

// Without colours, a background above this is a highlight and is shown in reverse video. The
// system's grey-green field is about 340, its green and cyan bars 480 and more.
constexpr int reverseAbove = 400;

// The 16 ANSI colours in their usual VGA shades, in ANSI order.
constexpr Rgb ansi[16] = {
    {0, 0, 0},     {170, 0, 0},     {0, 170, 0},    {170, 85, 0},    {0, 0, 170},   {170, 0, 170},
    {0, 170, 170}, {170, 170, 170}, {85, 85, 85},   {255, 85, 85},   {85, 255, 85}, {255, 255, 85},
    {85, 85, 255}, {255, 85, 255},  {85, 255, 255}, {255, 255, 255},
};

// The text colours the system's screens put together (foreground, background): the field's
// texts, frames and header, and the highlighted menu item on its green bar.
struct ColourPair {
    uint8_t foreground, background;
};
constexpr ColourPair screenPairs[] = {{0, 4}, {2, 4}, {3, 4}, {10, 4}, {11, 4}, {14, 4}, {15, 4}, {15, 2}};

struct Candidate {
    TerminalColour colour;
    Rgb shown;  // what the terminal shows for it
};

// The 6 x 6 x 6 cube and the grey ramp of the 256-colour palette (the first 16 vary from
// one terminal to the next, so they are left out).
std::vector<Candidate> palette256() {
    static const int levels[6] = {0, 95, 135, 175, 215, 255};
    std::vector<Candidate> candidates;
    for (int r = 0; r < 6; ++r)
        for (int g = 0; g < 6; ++g)
            for (int b = 0; b < 6; ++b) {
                const Rgb shown = {static_cast<uint8_t>(levels[r]), static_cast<uint8_t>(levels[g]),
                                   static_cast<uint8_t>(levels[b])};
                candidates.push_back({{16 + 36 * r + 6 * g + b, false, shown}, shown});
            }
    for (int grey = 0; grey < 24; ++grey) {
        const uint8_t level = static_cast<uint8_t>(8 + 10 * grey);
        candidates.push_back({{232 + grey, false, {level, level, level}}, {level, level, level}});
    }
    return candidates;
}

// The ANSI colours from the first up to the last; with bold, 8 to 15 are the bold 0 to 7.
std::vector<Candidate> ansiColours(int last, bool brightAsBold) {
    std::vector<Candidate> candidates;
    for (int i = 0; i <= last; ++i) {
        const bool bold = brightAsBold && i >= 8;
        candidates.push_back({{bold ? i - 8 : i, bold, ansi[i]}, ansi[i]});
    }
    return candidates;
}

// Two colours a person tells apart: another number (bold and plain of one number are the
// same colour).
bool apart(const TerminalColour& a, const TerminalColour& b) { return a.number != b.number; }

// The nearest candidate; with `awayFrom`, the nearest apart from it. Backgrounds at the same
// distance go to the darker, which keeps bright text readable.
const Candidate& nearest(const std::vector<Candidate>& candidates, const Rgb& colour,
                         const TerminalColour* awayFrom = nullptr, bool darkerOnTies = false) {
    const Candidate* best = nullptr;
    int bestDistance = 0;
    for (const Candidate& candidate : candidates) {
        if (awayFrom && !apart(candidate.colour, *awayFrom)) continue;
        const int d = distance(colour, candidate.shown);
        const bool better = !best || d < bestDistance ||
                            (darkerOnTies && d == bestDistance && lightness(candidate.shown) < lightness(best->shown));
        if (better) best = &candidate, bestDistance = d;
    }
    return best ? *best : candidates.front();
}

// A background the screens draw text on is the nearest colour from which each of those
// texts' own nearest colour stands apart; where none is, the nearest.
TerminalColour backgroundFor(unsigned number, const std::array<Rgb, 16>& colours,
                             const std::vector<Candidate>& backgrounds, const std::vector<Candidate>& foregrounds) {
    std::vector<TerminalColour> texts;
    for (const ColourPair& pair : screenPairs)
        if (pair.background == number && !(colours[pair.foreground] == colours[number]))
            texts.push_back(nearest(foregrounds, colours[pair.foreground]).colour);
    std::vector<Candidate> allowed;
    for (const Candidate& candidate : backgrounds) {
        bool allows = true;
        for (const TerminalColour& text : texts) allows &= apart(text, candidate.colour);
        if (allows) allowed.push_back(candidate);
    }
    return nearest(allowed.empty() ? backgrounds : allowed, colours[number], nullptr, true).colour;
}

std::string numberedParameters(ColourDepth depth, const TerminalColour& colour, bool background) {
    switch (depth) {
        case ColourDepth::palette256:
            return std::string(background ? "48;5;" : "38;5;") + std::to_string(colour.number);
        case ColourDepth::palette8:
            if (background) return std::to_string(40 + colour.number);
            return std::string(colour.bold ? "1;" : "22;") + std::to_string(30 + colour.number);
        default: {
            const int base = (background ? 40 : 30) + (colour.number >= 8 ? 60 : 0);
            return std::to_string(base + colour.number % 8);
        }
    }
}

std::string trueColourParameters(const Rgb& colour, bool background) {
    return std::string(background ? "48;2;" : "38;2;") + std::to_string(colour.red) + ";" +
           std::to_string(colour.green) + ";" + std::to_string(colour.blue);
}

}  // namespace

ColourTable::ColourTable(ColourDepth depth, const std::array<Rgb, 16>& colours) : colours_(colours) {
    if (depth == ColourDepth::trueColour || depth == ColourDepth::monochrome) {
        for (unsigned b = 0; b < 16; ++b) {
            backgrounds_[b] = {-1, false, colours[b]};
            backgroundParameters_[b] = depth == ColourDepth::monochrome
                                           ? (lightness(colours[b]) > reverseAbove ? "7" : "27")
                                           : trueColourParameters(colours[b], true);
            for (unsigned f = 0; f < 16; ++f) {
                foregrounds_[f][b] = {-1, false, colours[f]};
                foregroundParameters_[f][b] =
                    depth == ColourDepth::monochrome ? "" : trueColourParameters(colours[f], false);
            }
        }
        return;
    }

    const std::vector<Candidate> backgrounds = depth == ColourDepth::palette256  ? palette256()
                                               : depth == ColourDepth::palette16 ? ansiColours(15, false)
                                                                                 : ansiColours(7, false);
    // Eight colours take bright text as bold.
    const std::vector<Candidate> foregrounds = depth == ColourDepth::palette8 ? ansiColours(15, true) : backgrounds;
    for (unsigned b = 0; b < 16; ++b) {
        backgrounds_[b] = backgroundFor(b, colours, backgrounds, foregrounds);
        backgroundParameters_[b] = numberedParameters(depth, backgrounds_[b], true);
        for (unsigned f = 0; f < 16; ++f) {
            // The same colour twice (blanks on the field) stays one colour, as on the PC.
            foregrounds_[f][b] =
                colours[f] == colours[b] ? backgrounds_[b] : nearest(foregrounds, colours[f], &backgrounds_[b]).colour;
            foregroundParameters_[f][b] = numberedParameters(depth, foregrounds_[f][b], false);
        }
    }
}

}  // namespace host
