// What start-up finds out and the rest of the browser works with for the whole run.
#pragma once

#include <stdint.h>

#include "common/bounded_text.h"

struct PlayerSettingsRecord {
    Text playerProgram;  // configuration line 1
    Text playerOptions;  // configuration line 2 and one blank
};

extern BoundedText<67> programFolder;
extern PlayerSettingsRecord playerSettings;
// The CD-ROM drive (0 = A:), or 100 when there is none.
extern uint8_t cdDrive;

// The character whose code is cdDrive + 65.
char cdDriveLetter();
