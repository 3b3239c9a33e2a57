#include "app/player_launch.h"

#include "app/browser_state.h"
#include "app/io_failure.h"
#include "platform/platform.h"

namespace {

constexpr uint16_t longestProgramPath = 79;
constexpr uint16_t longestCommandTail = 126;

// Leaves the drive of the module folder with that folder as its current directory, and the
// current drive and its directory as they were. A disc changed in the current drive may no
// longer hold the saved folder: then that drive's root, so that the user can go on.
void presetCdDirectory(const Text& moduleFolder) {
    char saved[256];
    platform::currentDirectory(saved, sizeof saved);
    checkIo(platform::changeDirectory(moduleFolder.cString()));
    if (platform::changeDirectory(saved) == 0) return;
    const char root[] = {saved[0], ':', '\\', 0};
    checkIo(platform::changeDirectory(root));
}

}  // namespace

void launchPlayer(const Text& moduleFolder, const Text& modulePath) {
    const bool listPlay = !moduleFolder.empty();
    if (listPlay) presetCdDirectory(moduleFolder);

    Text tail;
    tail.append(playerSettings.playerOptions);
    if (!listPlay) tail.append(' ');
    tail.append(modulePath);
    tail.cut(longestCommandTail);

    Text program;
    program.append(programFolder);
    program.append(playerSettings.playerProgram);
    program.cut(longestProgramPath);

    platform::swapVectors();
    platform::executeProgram(program.cString(), tail.cString());
    platform::swapVectors();
}
