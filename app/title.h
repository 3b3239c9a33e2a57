#pragma once

// The title with its frame and credit line over a fresh full-block field (no menu), the top
// of the main menu and of the screen after a play from the result list.
void drawTitle();
