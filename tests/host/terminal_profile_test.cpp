/*
 * Checks what a terminal gets for what it says of itself: the profile detected from the
 * environment, the bytes painted for that profile, and the tables that turn screen codes into its
 * character set and typed bytes into UTF-8. The main test sets the variables through a guard,
 * detects the terminal, paints one small screen and searches the colour sequences in the output.
 * The variables must be set before the detection. The other tests name a character set directly
 * and touch no environment.
 */
#include "platform/host/frontend/terminal/terminal_profile.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <clocale>
#include <map>
#include <optional>
#include <regex>
#include <string>

#include "platform/host/frontend/terminal/screen_painter.h"
#include "platform/host/machine/vga.h"
#include "terminal/glyphs.h"

namespace {

// Sets variables of the environment for one test and puts them and the locale back after.
class Environment {
public:
    // A null value removes the variable, while an empty one leaves it present with no text. The
    // cases for NO_COLOR rest on that difference.
    void set(const char* name, const char* value) {
        // The value is kept at the first change alone, so setting a name twice still brings back
        // what stood before the test.
        if (!saved_.count(name)) {
            const char* old = std::getenv(name);
            saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~Environment() {
        for (const auto& [name, value] : saved_)
            if (value)
                setenv(name.c_str(), value->c_str(), 1);
            else
                unsetenv(name.c_str());
        std::setlocale(LC_CTYPE, locale_.c_str());
    }

private:
    std::map<std::string, std::optional<std::string>> saved_;
    // A null locale asks for the current name without changing it. It is copied because a later
    // setlocale may overwrite the returned string.
    std::string locale_ = std::setlocale(LC_CTYPE, nullptr);
};

// The system's screen in small: its grey-green field, a frame, an accent, a bright title,
// the green bar of a highlighted menu item.
std::string paintedFor(const host::TerminalProfile& profile) {
    host::Vga vga;
    vga.writePort(0x3C8, 4);
    // Palette entry 4 takes red, green and blue in three writes, each 0 to 63, so background 4 in
    // the attribute 0x4B below is grey-green instead of red.
    for (uint8_t v : {20, 22, 20}) vga.writePort(0x3C9, v);
    for (unsigned cell = 0; cell < 2000; ++cell) vga.setCell(cell, 0xDB, 0x07);
    const uint8_t text[] = {0xDA, 0xC4, 0xBF, 0xB3, 'C', 'h', 0x83, 't', 'e', 'a', 'u', 0xB3, 0xC0, 0xD9, 0x10, 0xF6};
    // Cells 100 to 115 lie in one row under one attribute, so the text can be found in the output
    // as one unbroken string.
    for (unsigned i = 0; i < sizeof text; ++i) vga.setCell(100 + i, text[i], 0x4B);  // light cyan on grey-green
    for (unsigned i = 0; i < 10; ++i) vga.setCell(200 + i, 'M', 0x2F);               // white on green
    host::ScreenPainter painter(profile.colours, host::glyphsFor(profile.codeset));
    return painter.paint(vga);
}

// Gathers the parameters of each sequence that ends in m, with a space after each: ESC[0;37m and
// then ESC[1m give "0;37 1 ".
std::string sgrParameters(const std::string& out) {
    std::string all;
    const std::regex sgr("\x1B\\[([0-9;]*)m");
    for (auto it = std::sregex_iterator(out.begin(), out.end(), sgr); it != std::sregex_iterator(); ++it)
        all += (*it)[1].str() + " ";
    return all;
}

// Compares whole items between separators, so 7 is not found in 37. An item counts only once a
// separator follows it, which the closing space from sgrParameters ensures for the last one.
bool hasParameter(const std::string& parameters, const std::regex& wanted) {
    std::string item;
    for (char c : parameters) {
        if (c == ';' || c == ' ') {
            if (std::regex_match(item, wanted)) return true;
            item.clear();
        } else {
            item += c;
        }
    }
    return false;
}

TEST(TerminalProfile, WhatTheTerminalHasIsWhatItGets) {
    // 100 to 107 are the bright backgrounds, 30 to 49 the plain colours with 38 and 48 for
    // extended ones, 90 to 97 the bright foregrounds. A 5 follows 38 or 48 where a palette index
    // is given.
    const std::regex brightBackground("10[0-7]"), anyColour("3[0-9]|4[0-9]|9[0-7]|10[0-7]"), reverse("7"),
        paletteColour("5");
    const struct {
        const char* what;
        const char* term;
        const char* noColour;
        const char* locale;
        host::ColourDepth colours;
        bool alternateScreen, cursorPlacing;
    } cases[] = {
        {"xterm-256color", "xterm-256color", nullptr, "C.UTF-8", host::ColourDepth::palette256, true, true},
        {"the Linux console", "linux", nullptr, "C.UTF-8", host::ColourDepth::palette8, false, true},
        {"vt100", "vt100", nullptr, "C.UTF-8", host::ColourDepth::monochrome, false, true},
        {"dumb", "dumb", nullptr, "C.UTF-8", host::ColourDepth::monochrome, false, false},
        {"NO_COLOR", "xterm-256color", "1", "C.UTF-8", host::ColourDepth::monochrome, true, true},
        {"NO_COLOR empty", "xterm-256color", "", "C.UTF-8", host::ColourDepth::palette256, true, true},
        {"LANG=C", "xterm-256color", nullptr, "C", host::ColourDepth::palette256, true, true},
    };
    for (const auto& c : cases) {
        // Made anew in each pass, so its destructor restores the environment before the next case
        // sets its own.
        Environment environment;
        environment.set("TERM", c.term);
        environment.set("NO_COLOR", c.noColour);
        environment.set("COLORTERM", nullptr);
        // LC_ALL outranks LC_CTYPE and LANG, so it alone settles the character set.
        environment.set("LC_ALL", c.locale);
        const host::TerminalProfile profile = host::detectTerminal();
        EXPECT_EQ(profile.colours, c.colours) << c.what;
        EXPECT_EQ(profile.alternateScreen, c.alternateScreen) << c.what;
        EXPECT_EQ(profile.cursorPlacing, c.cursorPlacing) << c.what;

        const std::string out = paintedFor(profile);
        const std::string parameters = sgrParameters(out);
        EXPECT_FALSE(hasParameter(parameters, brightBackground)) << c.what << ": " << parameters.substr(0, 80);
        // Holds for vt100, dumb and NO_COLOR set to 1: without colour the highlighted item must
        // still stand out, even on dumb.
        if (c.colours == host::ColourDepth::monochrome) {
            EXPECT_FALSE(hasParameter(parameters, anyColour)) << c.what << ": " << parameters.substr(0, 80);
            EXPECT_TRUE(hasParameter(parameters, reverse)) << c.what << ": the highlight in reverse video";
        }
        if (c.colours == host::ColourDepth::palette8) {
            EXPECT_FALSE(hasParameter(parameters, paletteColour)) << c.what << ": " << parameters.substr(0, 80);
        }
        const bool utf8 = std::string(c.locale) == "C.UTF-8";
        bool highBytes = false;
        // Characters outside ASCII have bytes from 0x80 up in UTF-8. The unsigned type matters, as
        // a signed char would be negative and never reach 0x80.
        for (unsigned char byte : out) highBytes |= byte >= 0x80;
        EXPECT_EQ(highBytes, utf8) << c.what;
        if (!utf8) {
            EXPECT_NE(out.find("+-+|Chateau|++>c"), std::string::npos) << c.what << ": ASCII frames and look-alikes";
        }
    }
}

TEST(TerminalProfile, ACharacterSetWithoutFramesGetsAsciiOnes) {
    const host::GlyphTable latin1 = host::glyphsFor("ISO-8859-1");
    EXPECT_EQ(latin1[0x83], "\xE2");  // a circumflex
    EXPECT_EQ(latin1[0x82], "\xE9");
    // Code page 437 has the division sign at 0xF6, but this table treats the code as the circled
    // C, which ASCII shows as c.
    EXPECT_EQ(latin1[0xF6], "\xA9");  // the circled C
    EXPECT_EQ(latin1[0xDA], "+");
    EXPECT_EQ(latin1[0xC4], "-");
    EXPECT_EQ(latin1[0xB3], "|");
    EXPECT_EQ(latin1[0xB0], "#");
    EXPECT_EQ(latin1['A'], "A");
    for (unsigned code = 0; code < 256; ++code) {
        ASSERT_EQ(latin1[code].size(), 1u) << code << ": one cell, one byte";
        const unsigned char byte = static_cast<unsigned char>(latin1[code][0]);
        EXPECT_TRUE((byte >= 0x20 && byte < 0x7F) || byte >= 0xA0) << code << ": no control code";
    }
}

// What a character set lacks looks like itself in ASCII, never like an error: the list
// pointer and the search field's markers, arrows, blocks, letters without their accents.
TEST(TerminalProfile, ACharacterSetWithoutAGlyphGetsALookAlike) {
    const struct {
        // ANSI_X3.4-1968 is the name glibc gives to ASCII, the set of the C locale.
        const char* codeset;
        uint8_t code;
        const char* shown;
    } cases[] = {
        {"ANSI_X3.4-1968", 0x10, ">"}, {"ANSI_X3.4-1968", 0x11, "<"}, {"ANSI_X3.4-1968", 0x1E, "^"},
        {"ANSI_X3.4-1968", 0x1F, "v"}, {"ANSI_X3.4-1968", 0x18, "^"}, {"ANSI_X3.4-1968", 0x19, "v"},
        {"ANSI_X3.4-1968", 0xDB, "#"}, {"ANSI_X3.4-1968", 0xDC, "#"}, {"ANSI_X3.4-1968", 0xFE, "#"},
        {"ANSI_X3.4-1968", 0xB1, "#"}, {"ANSI_X3.4-1968", 0x82, "e"}, {"ANSI_X3.4-1968", 0x90, "E"},
        {"ANSI_X3.4-1968", 0x85, "a"}, {"ANSI_X3.4-1968", 0x8C, "i"}, {"ANSI_X3.4-1968", 0x87, "c"},
        {"ANSI_X3.4-1968", 0x80, "C"}, {"ANSI_X3.4-1968", 0x81, "u"}, {"ANSI_X3.4-1968", 0x94, "o"},
        {"ANSI_X3.4-1968", 0xA4, "n"}, {"ANSI_X3.4-1968", 0xF8, "o"}, {"ANSI_X3.4-1968", 0xF6, "c"},
        {"ANSI_X3.4-1968", 0xC9, "+"}, {"ANSI_X3.4-1968", 0xCD, "-"}, {"ANSI_X3.4-1968", 0xBA, "|"},
        {"ISO-8859-1", 0x10, ">"},     {"ISO-8859-1", 0x11, "<"},     {"ISO-8859-1", 0x1E, "^"},
        {"ISO-8859-1", 0x1F, "v"},     {"ISO-8859-1", 0xDB, "#"},     {"ISO-8859-1", 0x82, "\xE9"},
        {"ISO-8859-1", 0xF8, "\xB0"},  {"ISO-8859-1", 0xE0, "a"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(host::glyphsFor(c.codeset)[c.code], c.shown) << c.codeset << " " << static_cast<int>(c.code);
    // In ASCII no glyph but the question mark itself and the inverted one shows as '?'.
    const host::GlyphTable ascii = host::glyphsFor("ANSI_X3.4-1968");
    for (unsigned code = 0; code < 256; ++code) {
        if (code != '?' && code != 0xA8) {
            EXPECT_NE(ascii[code], "?") << code;
        }
    }
}

// Text typed in a one-byte character set, as UTF-8 for the key decoder.
TEST(TerminalProfile, TypedTextOfALatinOneTerminal) {
    const auto typed = host::typedUtf8For("ISO-8859-1");
    // The table begins at byte 0x80, so 0xE9 is entry 0x69, holding the two UTF-8 bytes of U+00E9.
    EXPECT_EQ(typed[0xE9 - 0x80], "\xC3\xA9");
    EXPECT_EQ(typed[0xE2 - 0x80], "\xC3\xA2");
    EXPECT_EQ(typed[0x85 - 0x80], "") << "a C1 control is no text";
    const auto ascii = host::typedUtf8For("ANSI_X3.4-1968");
    EXPECT_EQ(ascii[0xE9 - 0x80], "");
}

}  // namespace
