/*
 * Reads the link to the running program and joins the wanted name to its folder, without looking
 * whether that file exists.
 */
#include "linux_program/beside_this_program.h"

#include <filesystem>
#include <system_error>

namespace host {

bool besideThisProgram(const std::string& name, std::string& path, std::string& error, const std::string& selfLink) {
    std::error_code failure;
    const std::filesystem::path self = std::filesystem::read_symlink(selfLink, failure);
    // A relative target would make the result depend on the current folder.
    if (failure || !self.is_absolute()) {
        error = "cannot tell which folder this program is in (" + selfLink + ": " +
                (failure ? failure.message() : "not a full path") + "), so " + name + " cannot be found";
        return false;
    }
    path = (self.parent_path() / name).string();
    return true;
}

}  // namespace host
