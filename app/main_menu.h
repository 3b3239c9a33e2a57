#pragma once

// The hub of the system: never returns; quitting ends the program.
[[noreturn]] void runMainMenu();
