// Paths of the configuration file, which no shell reads, expanded as a shell would expand
// them on a command line: "~" and "~/..." (the home folder), "~NAME" and "~NAME/..."
// (that user's home folder) at the start of a path, and "$HOME" or "${HOME}" anywhere in it.
// Any other "$" stays as it is.
#pragma once

#include <string>

namespace host {

// False with the reason when the path asks for a home folder that cannot be told (HOME
// unset or empty, no such user).
bool shellPathExpanded(const std::string& path, std::string& expanded, std::string& error);

// The forms above, for help texts and messages.
extern const char* const shellPathForms;

}  // namespace host
