/*
 * Shows the hits as a scrolling list and plays the chosen one. There is no separate cursor:
 * listTop is both the first entry shown and the one that Enter plays, which the fixed arrow beside
 * the first row marks. Each round draws the rows, reads one key and moves listTop, which stays
 * from 1 to hitCount. Playing gives the screen to the player, so the title and frame are drawn
 * again afterwards.
 */
#include "app/result_list.h"

#include "app/catalogue.h"
#include "app/disc_request.h"
#include "app/key_codes.h"
#include "app/player_launch.h"
#include "app/result_table.h"
#include "app/title.h"
#include "common/file_exists.h"
#include "display/display_setup.h"
#include "display/screen.h"
#include "platform/platform.h"

namespace {

constexpr int16_t firstRow = 10;
constexpr int16_t rowCount = 10;

int16_t listTop = 1;

void drawListFrame() {
    drawFrame(5, 9, 75, 20);
    writeAt(5, 8, black, greyGreen, "          Auteur                 titre              fichier      CD");
    writeAt(22, 23, green, greyGreen,
            "Esc: menu / Entr\x82"
            "e: jouer le morceau");
    writeAt(3, 10, yellow, greyGreen, "\x10");
    for (int16_t row = firstRow; row < firstRow + rowCount; ++row) {
        writeAt(31, row, cyan, greyGreen, "\xB3");
        writeAt(54, row, cyan, greyGreen, "\xB3");
        writeAt(67, row, cyan, greyGreen, "\xB3");
    }
}

// Blanks from the column to the last column, both included.
void blankUpTo(int16_t column, int16_t lastColumn, int16_t row) {
    Text blanks;
    for (int16_t i = column; i <= lastColumn; ++i) blanks.append(' ');
    writeAt(column, row, yellow, greyGreen, blanks);
}

// Rows behind the last hit show empty entries as blanks. With at most 500 hits the last index read
// is 508, well within the table's 800 entries.
void drawRows() {
    for (int16_t entry = listTop; entry <= listTop + rowCount - 1; ++entry) {
        const int16_t row = static_cast<int16_t>(entry - listTop + firstRow);
        const int16_t index = static_cast<int16_t>(entry - 1);
        writeAt(7, row, yellow, greyGreen, resultTable.author[index]);
        writeAt(57, row, yellow, greyGreen, resultTable.name[index]);
        writeAt(33, row, yellow, greyGreen, resultTable.title[index]);
        // Blanks wipe what a longer text left in the row before. Even a full author of 23
        // characters ends at column 29, so column 30 still gets one.
        blankUpTo(static_cast<int16_t>(7 + resultTable.author[index].length), 30, row);
        blankUpTo(static_cast<int16_t>(57 + resultTable.name[index].length), 65, row);
        blankUpTo(static_cast<int16_t>(33 + resultTable.title[index].length), 53, row);
        const uint8_t code = resultTable.discCode[index];
        const char digit[2] = {code == discCodeNone ? ' ' : discDigit(code), 0};
        writeAt(70, row, yellow, greyGreen, digit);
    }
}

// The tests run in order on the changed value, so a page step can go on to the end of the list.
// Page Up takes 12 to 7, but 8 to 3 and then to 1. With 20 hits, Page Down takes 9 to 14, but 10
// to 15 and then to 20. A list of 3 hits goes straight to 3, as 3 - 5 is below any listTop.
void applyKey(uint8_t code) {
    if (code == scanPageUp && listTop > 5) listTop = static_cast<int16_t>(listTop - 5);
    if (code == scanPageDown && listTop < hitCount - 5) listTop = static_cast<int16_t>(listTop + 5);
    if (code == scanPageUp && listTop < 6) listTop = 1;
    if (code == scanPageDown && listTop >= hitCount - 5) listTop = hitCount;
    if (code == scanUp && listTop > 1) listTop = static_cast<int16_t>(listTop - 1);
    if (code == scanDown && listTop < hitCount) listTop = static_cast<int16_t>(listTop + 1);
}

// False when the user gave up at the disc request.
bool playTopEntry() {
    const int16_t index = static_cast<int16_t>(listTop - 1);
    const uint8_t code = resultTable.discCode[index];
    Text path = modulePathOf(listTop);
    // Asks again after each disc change until the module is found or the user presses Esc.
    while (!fileExists(path)) {
        Text message;
        message.append("Ins\x82rez le CD Mods Quorvista n\xF8");
        message.append(discDigit(code));
        message.append(" puis pressez une touche");
        if (requestDisc(13, 25, message) == DiscRequestResult::cancelled) return false;
        path = modulePathOf(listTop);
    }

    Text moduleFolder;
    moduleFolder.append(collectionFolderFor(code));
    // The author is the module's folder name, and no backslash follows it: the path goes to
    // changeDirectory as a directory.
    moduleFolder.append(resultTable.author[index]);
    launchPlayer(moduleFolder, path);
    restoreDisplay();
    drawTitle();
    drawListFrame();
    listTop = 1;
    return true;
}

}  // namespace

void runResultList() {
    fillBlocks(7);
    drawListFrame();
    listTop = 1;
    for (;;) {
        drawRows();
        const uint8_t code = platform::readKey();
        applyKey(code);
        if (code == keyEsc) return;
        // False ends the list as Esc does, and the main menu then draws its own screen.
        if (code == keyEnter && !playTopEntry()) return;
    }
}
