// Start-up: the program folder, the configuration and the CD-ROM drive found, then the
// hand-over to the main menu.
#pragma once

// The system's whole run; it ends only through the platform's program end.
[[noreturn]] void startSystem();
