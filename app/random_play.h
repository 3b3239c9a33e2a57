#pragma once

// Plays random modules of the disc in the drive until Esc between two of them.
void randomPlay();
