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
    // For each argument that named a file: its checksum (hex) and its folder's mode (octal).
    std::vector<std::string> files;
    // "N PATH" for each argument N (from 1) that is a private copy of PATH.
    std::vector<std::string> copiesOf;
};

// The checksum the recording player writes for a file of these bytes.
std::string checksumOf(const std::string& bytes);

// Copies the recording player into the folder and points it at a log file there.
void installRecordingPlayer(const std::filesystem::path& programFolder);
std::vector<PlayerRun> playerRuns(const std::filesystem::path& programFolder);

}  // namespace testing_support
