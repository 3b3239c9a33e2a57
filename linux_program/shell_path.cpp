/*
 * Expands a leading tilde first, then copies the rest character by character, putting in HOME
 * where it is named. Home folders come from the environment or, for a named user, from the user
 * database.
 */
#include "linux_program/shell_path.h"

#include <pwd.h>

#include <cstdlib>
#include <vector>

namespace host {

const char* const shellPathForms = "~, ~/PATH, ~USER, ~USER/PATH at the start of a path and $HOME or ${HOME} in it";

namespace {

bool homeOf(std::string& home, std::string& error) {
    const char* value = std::getenv("HOME");
    if (value == nullptr || *value == 0) {
        error = "HOME is not set, so ~ and $HOME name no folder";
        return false;
    }
    home = value;
    return true;
}

bool homeOfUser(const std::string& user, std::string& home, std::string& error) {
    passwd entry = {};
    passwd* found = nullptr;
    std::vector<char> buffer(16384);
    // An unknown user is reported by a null result with return value 0, so both are tested. The
    // entry's strings lie in buffer, hence the copy into home before returning.
    if (getpwnam_r(user.c_str(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr) {
        error = "there is no user " + user + " for ~" + user;
        return false;
    }
    home = found->pw_dir;
    return true;
}

bool isNameCharacter(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
}

}  // namespace

bool shellPathExpanded(const std::string& path, std::string& expanded, std::string& error) {
    std::string rest = path;
    expanded.clear();
    if (!rest.empty() && rest[0] == '~') {
        const size_t slash = rest.find('/');
        // For "~guest/music" the slash is at 6, so the user is the 5 characters from 1, and
        // "/music" is left to expand.
        const std::string user = rest.substr(1, slash == std::string::npos ? std::string::npos : slash - 1);
        std::string home;
        if (!(user.empty() ? homeOf(home, error) : homeOfUser(user, home, error))) return false;
        expanded = home;
        rest = slash == std::string::npos ? "" : rest.substr(slash);
    }
    for (size_t i = 0; i < rest.size();) {
        const bool braced = rest.compare(i, 7, "${HOME}") == 0;
        const bool plain =
            !braced && rest.compare(i, 5, "$HOME") == 0 && (i + 5 == rest.size() || !isNameCharacter(rest[i + 5]));
        if (!braced && !plain) {
            expanded += rest[i++];
            continue;
        }
        std::string home;
        if (!homeOf(home, error)) return false;
        expanded += home;
        i += braced ? 7 : 5;
    }
    return true;
}

}  // namespace host
