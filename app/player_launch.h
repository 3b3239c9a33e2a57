#pragma once

#include "common/bounded_text.h"

// Runs the configured player on one module and returns when it has ended, whatever the
// outcome. With a module folder (list play) the CD-ROM drive's own current directory is
// first set to it; without one (random play) the tail has one blank more.
void launchPlayer(const Text& moduleFolder, const Text& modulePath);
