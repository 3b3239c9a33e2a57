/*
 * Starts a program with its own environment, output files and, if asked, process group, and waits
 * for its exit code. runProgram joins the two steps; a caller of startProgram alone passes the pid
 * to waitStatus later. Failure is -1 throughout.
 */
#include "tests/support/spawned_program.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace testing_support {

pid_t startProgram(const ProgramStart& start) {
    // argv needs writable strings, hence the copy. It must stay unchanged until the spawn, as argv
    // points into it, and its first entry must name the program.
    std::vector<std::string> arguments = start.arguments;
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    std::vector<std::string> environment;
    // A variable given an empty value is removed from the child: it is not added here, and the
    // loop below skips the inherited one of that name.
    for (const auto& [name, value] : start.variables)
        if (!value.empty()) environment.push_back(name + "=" + value);
    for (char** variable = environ; *variable != nullptr; ++variable) {
        const std::string text = *variable;
        if (start.variables.count(text.substr(0, text.find('='))) == 0) environment.push_back(text);
    }
    std::vector<char*> envp;
    for (std::string& variable : environment) envp.push_back(variable.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child reads end of file at once instead of taking the test's own input.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (!start.output.empty())
        posix_spawn_file_actions_addopen(&actions, 1, start.output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (!start.errors.empty())
        posix_spawn_file_actions_addopen(&actions, 2, start.errors.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (start.ownProcessGroup) {
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        // Group 0 means a new group numbered after the child's pid, so a signal can reach the
        // child and its descendants together.
        posix_spawnattr_setpgroup(&attributes, 0);
    }
    pid_t child = -1;
    const int failure = posix_spawnp(&child, argv[0], &actions, &attributes, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return failure == 0 ? child : -1;
}

int waitStatus(pid_t child) {
    int status = 0;
    // The pid of a failed start stops here, because waitpid would take -1 to mean any child.
    if (child < 0 || waitpid(child, &status, 0) != child) return -1;
    return status;
}

int runProgram(const ProgramStart& start) {
    const pid_t child = startProgram(start);
    if (child < 0) return -1;
    const int status = waitStatus(child);
    // A program ended by a signal has no exit code and also gives -1.
    return status != -1 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace testing_support
