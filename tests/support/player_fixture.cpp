/*
 * Sets up the recording player and reads back its log, whose line prefixes and checksum must match
 * what recording_player.cpp writes.
 */
#include "tests/support/player_fixture.h"

#include <stdlib.h>

#include <cstdint>
#include <cstdio>
#include <fstream>

namespace testing_support {

// The player finds its log through this process's environment, so this must come before the runs.
// It appends, so runs already in the log stay there.
void installRecordingPlayer(const std::filesystem::path& programFolder) {
    std::filesystem::copy_file(RECORDING_PLAYER, programFolder / "PLAYER.EXE",
                               std::filesystem::copy_options::overwrite_existing);
    setenv("RECORDING_PLAYER_LOG", (programFolder / "player.log").c_str(), 1);
}

std::string checksumOf(const std::string& bytes) {
    uint64_t hash = 14695981039346656037ull;
    // The unsigned type keeps bytes from 0x80 up from being sign-extended into the upper bits of
    // the hash.
    for (unsigned char c : bytes) hash = (hash ^ c) * 1099511628211ull;
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(hash));
    return text;
}

// A run counts once its blank line is read; without a log the result is empty.
std::vector<PlayerRun> playerRuns(const std::filesystem::path& programFolder) {
    std::vector<PlayerRun> runs;
    std::ifstream log(programFolder / "player.log");
    std::string line;
    PlayerRun run;
    while (std::getline(log, line)) {
        if (line.empty()) {
            runs.push_back(run);
            run = PlayerRun();
        } else if (line.rfind("cwd=", 0) == 0) {
            run.folder = line.substr(4);
        } else if (line.rfind("tail=[", 0) == 0) {
            // Drops the six characters of the prefix and the closing bracket: "tail=[abc]" has 10,
            // leaving 3.
            run.tail = line.substr(6, line.size() - 7);
        } else if (line.rfind("arg=", 0) == 0) {
            run.arguments.push_back(line.substr(4));
        } else if (line.rfind("file=", 0) == 0) {
            run.files.push_back(line.substr(5));
        } else if (line.rfind("copyof=", 0) == 0) {
            run.copiesOf.push_back(line.substr(7));
        }
    }
    return runs;
}

}  // namespace testing_support
