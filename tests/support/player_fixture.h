// The recording player placed in a program folder as PLAYER.EXE, and what it wrote down.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace testing_support {

struct PlayerRun {
    std::string folder;  // its working directory
    std::string tail;    // QUORVISTA_TAIL
    std::vector<std::string> arguments;
};

// Copies the recording player into the folder and points it at a log file there.
void installRecordingPlayer(const std::filesystem::path& programFolder);
std::vector<PlayerRun> playerRuns(const std::filesystem::path& programFolder);

}  // namespace testing_support
