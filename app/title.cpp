/*
 * Paints the block field first, because text and frame go over it.
 */
#include "app/title.h"

#include "display/screen.h"

void drawTitle() {
    fillBlocks(1);
    writeAt(27, 4, lightCyan, greyGreen, "Mods Quorvista Data Manager");
    writeAt(34, 6, cyan, greyGreen, "\xF6 1996 Kivel");
    drawFrame(22, 3, 58, 5);
}
