#pragma once

// The title with its frame and credit line over a fresh full-block field (no menu).
void drawTitle();

// The hub of the system: never returns; quitting ends the program.
[[noreturn]] void runMainMenu();
