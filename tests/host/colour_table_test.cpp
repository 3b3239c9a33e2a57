#include <gtest/gtest.h>

#include <array>
#include <string>

#include "platform/host/frontend/terminal/colours.h"
#include "platform/host/machine/vga.h"

namespace {

// The system's colours: the standard palette with entry 4 made grey-green.
std::array<host::Rgb, 16> systemColours() {
    host::Vga vga;
    vga.writePort(0x3C8, 4);
    for (uint8_t v : {20, 22, 20}) vga.writePort(0x3C9, v);
    std::array<host::Rgb, 16> colours;
    for (unsigned i = 0; i < 16; ++i) colours[i] = host::rgbOfDac(vga.colourOf(i));
    return colours;
}

// Every (foreground, background) the screens draw text in: on the field the title (11), the
// credit line and frames (3), the prompts and messages (15), the menu items, search text,
// pointer and result rows (14), the search figures (10), the list's header (0) and hint
// (2); the highlighted menu item, white on green.
constexpr struct {
    unsigned foreground, background;
} screenPairs[] = {{11, 4}, {3, 4}, {15, 4}, {14, 4}, {10, 4}, {0, 4}, {2, 4}, {15, 2}};

bool apart(const host::TerminalColour& a, const host::TerminalColour& b) {
    return a.number < 0 ? !(a.rgb == b.rgb) : a.number != b.number;
}

TEST(ColourTable, EveryPairOfTheScreensStaysTwoColours) {
    const struct {
        const char* what;
        host::ColourDepth depth;
        std::string field;  // the field's background parameters
    } depths[] = {
        // Brown is nearest, but the bold yellow texts are brown too; green is the light green
        // figures', black the header's, cyan the frames'. Blue and red are as near: the darker.
        {"8 colours", host::ColourDepth::palette8, "44"},
        {"16 colours", host::ColourDepth::palette16, "100"},  // dark grey
        {"256 colours", host::ColourDepth::palette256, "48;5;240"},
        {"true colour", host::ColourDepth::trueColour, "48;2;81;89;81"},
    };
    for (const auto& d : depths) {
        const host::ColourTable table(d.depth, systemColours());
        EXPECT_EQ(table.backgroundParameters(4), d.field) << d.what;
        for (const auto& pair : screenPairs)
            EXPECT_TRUE(apart(table.foreground(pair.foreground, pair.background), table.background(pair.background)))
                << d.what << ": " << pair.foreground << " on " << pair.background << " is "
                << table.foregroundParameters(pair.foreground, pair.background) << " on "
                << table.backgroundParameters(pair.background);
        if (d.depth != host::ColourDepth::palette8) continue;
        // On that field each text keeps its own nearest colour, bright ones in bold.
        EXPECT_EQ(table.foregroundParameters(14, 4), "1;33");
        EXPECT_EQ(table.foregroundParameters(15, 4), "1;37");
        EXPECT_EQ(table.foregroundParameters(11, 4), "1;36");
        EXPECT_EQ(table.foregroundParameters(3, 4), "22;36");
        EXPECT_EQ(table.foregroundParameters(0, 4), "22;30");
        EXPECT_EQ(table.foregroundParameters(15, 2), "1;37");
        EXPECT_EQ(table.backgroundParameters(2), "42");
    }
}

// A pair the screens do not use still stands apart: the text takes the nearest colour that
// is not its background's; the same colour twice (blanks) stays one colour.
TEST(ColourTable, AnyOtherPairStandsApartToo) {
    for (host::ColourDepth depth :
         {host::ColourDepth::palette8, host::ColourDepth::palette16, host::ColourDepth::palette256}) {
        const host::ColourTable table(depth, systemColours());
        for (unsigned background = 0; background < 8; ++background)
            for (unsigned foreground = 0; foreground < 16; ++foreground) {
                const bool same = systemColours()[foreground] == systemColours()[background];
                EXPECT_EQ(apart(table.foreground(foreground, background), table.background(background)), !same)
                    << static_cast<int>(depth) << ": " << foreground << " on " << background;
            }
    }
}

// Without colours: no colour parameters, light backgrounds in reverse video.
TEST(ColourTable, WithoutColoursTheHighlightIsReversed) {
    const host::ColourTable table(host::ColourDepth::monochrome, systemColours());
    EXPECT_EQ(table.foregroundParameters(15, 2), "");
    EXPECT_EQ(table.backgroundParameters(2), "7");
    EXPECT_EQ(table.backgroundParameters(4), "27");
}

}  // namespace
