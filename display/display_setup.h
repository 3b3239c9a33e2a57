// The display set-up: the system's font, palette entry 4 and the hidden cursor.
#pragma once

#include <stdint.h>

void hideCursor();
void uploadFont();
void setPaletteEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue);
// The 80x25 colour text mode (03h), which also brings back the standard font, palette and
// visible cursor.
void setTextMode();

// Once at start-up.
void prepareDisplay();
// The 80x25 colour text mode when prepareDisplay has run; nothing before, so that a report
// made then follows what the console shows.
void leaveDisplay();
// Again after a player has run, since it may have changed the video mode.
void restoreDisplay();
