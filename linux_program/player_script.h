// A player that is a script (as the sample PLAYER.SH is): the programs it hands over to,
// looked for as the shell will look for them, for --check.
#pragma once

#include <filesystem>
#include <string>

namespace host {

// What keeps the script from starting its player: "" when nothing does or nothing can be
// told; otherwise the words that follow the script's name, such as "runs openmpt123
// (line 2: exec), which is not installed (not in PATH)". Looked at: the #! interpreter and
// each program started by exec, where its name holds no expansion.
std::string missingProgramOfScript(const std::filesystem::path& script);

}  // namespace host
