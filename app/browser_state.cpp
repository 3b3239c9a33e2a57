/*
 * Holds the run-wide state that start-up fills, and turns drive 3 into 'D'.
 */
#include "app/browser_state.h"

BoundedText<67> programFolder;
PlayerSettingsRecord playerSettings;
uint8_t cdDrive = 100;

char cdDriveLetter() { return static_cast<char>(cdDrive + 65); }
