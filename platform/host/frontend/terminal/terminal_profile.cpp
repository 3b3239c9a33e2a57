/*
 * Builds the profile in layers: the locale's codeset, then terminfo's colours and capabilities,
 * then COLORTERM, which can only raise the depth, and last NO_COLOR, which overrides them all.
 */
#include "platform/host/frontend/terminal/terminal_profile.h"

#include <curses.h>
#include <langinfo.h>
#include <term.h>
#include <unistd.h>

#include <clocale>
#include <cstdlib>
#include <cstring>

namespace host {

namespace {

// tigetstr returns -1 for a name that is no string capability and null for one the terminal lacks.
bool hasString(const char* capability) {
    const char* value = tigetstr(const_cast<char*>(capability));
    return value != nullptr && value != reinterpret_cast<const char*>(-1) && *value != 0;
}

bool colourTermSaysTrueColour() {
    const char* colourTerm = std::getenv("COLORTERM");
    return colourTerm && (std::strstr(colourTerm, "truecolor") || std::strstr(colourTerm, "24bit"));
}

}  // namespace

TerminalProfile detectTerminal() {
    TerminalProfile profile;
    // Without this the program stays in the "C" locale and nl_langinfo would report that one's
    // codeset.
    std::setlocale(LC_CTYPE, "");
    profile.codeset = nl_langinfo(CODESET);

    // Given a place for the error, setupterm returns on failure instead of printing a message and
    // exiting.
    int error = 0;
    // A terminal terminfo does not know is taken for the usual ANSI one.
    if (setupterm(nullptr, STDOUT_FILENO, &error) == OK) {
        const int colours = tigetnum(const_cast<char*>("colors"));
        // 88 colours count as palette16; a missing number is negative and ends as monochrome.
        profile.colours = colours >= 0x1000000 ? ColourDepth::trueColour
                          : colours >= 256     ? ColourDepth::palette256
                          : colours >= 16      ? ColourDepth::palette16
                          : colours >= 8       ? ColourDepth::palette8
                                               : ColourDepth::monochrome;
        if (colours >= 8 && colourTermSaysTrueColour()) profile.colours = ColourDepth::trueColour;
        profile.alternateScreen = hasString("smcup");
        profile.cursorHiding = hasString("civis");
        profile.cursorPlacing = hasString("cup");
        del_curterm(cur_term);
        cur_term = nullptr;
    } else if (colourTermSaysTrueColour()) {
        profile.colours = ColourDepth::trueColour;
    }
    // https://no-color.org: present and not empty.
    if (const char* noColour = std::getenv("NO_COLOR"); noColour && *noColour)
        profile.colours = ColourDepth::monochrome;
    return profile;
}

}  // namespace host
