// What a 4-channel module says of itself: its title, its sample names and how long it plays.
#pragma once

#include <string>
#include <vector>

namespace player {

// Texts are as the module holds them (code page 437 on the PC).
struct ModuleInfo {
    std::string title;
    std::vector<std::string> sampleNames;  // the named samples, in order
    double seconds = 0;
};

// False when the bytes are not a module of the "M.K." kind (or a relative of it).
bool readModuleInfo(const std::string& bytes, ModuleInfo& info);

}  // namespace player
