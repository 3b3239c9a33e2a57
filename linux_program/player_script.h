// A player that is a script (as the sample PLAYER.SH is): the programs it hands over to,
// looked for as the shell will look for them, for --check.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace host {

// What keeps the script from starting its player: "" when nothing does or nothing can be
// told; otherwise the words that follow the script's name, such as "runs openmpt123
// (line 2: exec), which is not installed (not in PATH)". Looked at: the #! interpreter and
// each program started by exec, where its name holds no expansion.
std::string missingProgramOfScript(const std::filesystem::path& script);

// The program a shell script hands over to with exec, and the words it gives that program
// before its own arguments ("$@").
struct HandOver {
    std::string program;
    std::vector<std::string> wordsBefore;
    int line = 0;
};

// False when the script is none, or hands over to no program by a plain name with plain
// words and then "$@" as the last word of the command.
bool handOverOfScript(const std::filesystem::path& script, HandOver& handOver);

}  // namespace host
