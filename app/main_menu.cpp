/*
 * Runs the menu loop from which searching, random play and quitting start. The inner loop redraws
 * the items and handles one key at a time; the outer one redraws the whole screen after another
 * screen has been shown. A search leads on to the result list only when it has hits, as that list
 * needs at least one entry.
 */
#include "app/main_menu.h"

#include <stdint.h>

#include "app/catalogue.h"
#include "app/key_codes.h"
#include "app/random_play.h"
#include "app/result_list.h"
#include "app/search.h"
#include "app/title.h"
#include "display/display_setup.h"
#include "display/screen.h"
#include "platform/platform.h"

namespace {

// Each text is 27 characters wide, so the coloured bars line up. The second is split because the a
// after \x82 would be read as another hex digit.
const char* const menuItems[3] = {
    "         Recherche         ",
    ("     Lecture al\x82"
     "atoire     "),
    "          Quitter          ",
};

void drawTitleScreen() {
    drawTitle();
    drawFrame(22, 10, 58, 18);
}

void drawMenuItems(uint8_t menuSelection) {
    for (uint8_t item = 1; item <= 3; ++item) {
        const int16_t row = static_cast<int16_t>(10 + 2 * item);
        if (item == menuSelection)
            writeAt(27, row, white, green, menuItems[item - 1]);
        else
            writeAt(27, row, yellow, greyGreen, menuItems[item - 1]);
    }
}

[[noreturn]] void quit() {
    closeCatalogue();
    setTextMode();
    platform::endProgram(0);
}

}  // namespace

void runMainMenu() {
    for (;;) {
        drawTitleScreen();
        uint8_t menuSelection = 1;
        for (;;) {
            drawMenuItems(menuSelection);
            const uint8_t code = platform::readKey();
            // The selection may step to 0 or 4 for a moment; the two tests below wrap it to 3 or 1
            // before it is used.
            if (code == scanDown) ++menuSelection;
            if (code == scanUp) --menuSelection;
            if (menuSelection == 0) menuSelection = 3;
            if (menuSelection == 4) menuSelection = 1;
            if (code == keyEnter) {
                if (menuSelection == 3) quit();
                if (menuSelection == 1 && runSearch() >= 1) runResultList();
                if (menuSelection == 2) randomPlay();
                break;  // every way back draws the whole title screen again
            }
            if (code == keyEsc) quit();
        }
    }
}
