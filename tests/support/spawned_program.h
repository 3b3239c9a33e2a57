// Another program started by a test, as a user's shell would start it: its arguments, the
// environment with some variables changed, its standard streams in files.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace testing_support {

struct ProgramStart {
    std::vector<std::string> arguments;  // the program (a path, or a name looked up in PATH) first
    // Set over the test's own environment; an empty value removes the variable.
    std::map<std::string, std::string> variables;
    // Standard output and standard error into these files; an empty path leaves the test's.
    // Standard input is always /dev/null.
    std::filesystem::path output, errors;
    bool ownProcessGroup = false;  // so that the test can end whatever the run left running
};

// The child's process id, or -1 when it could not be started.
pid_t startProgram(const ProgramStart& start);

// Waits for the child's end; its wait status.
int waitStatus(pid_t child);

// Starts the program and waits for its end: its exit code, or -1 when it could not be started
// or did not exit by itself.
int runProgram(const ProgramStart& start);

}  // namespace testing_support
