#include "platform/host/dos/program_runner.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "platform/host/pc.h"
#include "platform/host/text/cp437_text.h"

extern char** environ;

namespace host {

namespace {

bool looksLikeDosPath(const std::string& item) {
    return item.size() >= 2 && item[1] == ':' &&
           ((item[0] >= 'A' && item[0] <= 'Z') || (item[0] >= 'a' && item[0] <= 'z'));
}

}  // namespace

std::vector<std::string> playerArguments(Pc& machine, const std::string& commandTail) {
    std::vector<std::string> arguments;
    std::string item;
    for (size_t i = 0; i <= commandTail.size(); ++i) {
        if (i < commandTail.size() && commandTail[i] != ' ') {
            item += commandTail[i];
            continue;
        }
        if (item.empty()) continue;
        std::filesystem::path hostPath;
        ResolvedPath onImage;
        if (looksLikeDosPath(item) && machine.drives.resolve(item, false, onImage) == 0 && onImage.image &&
            machine.playerCopies.copy(*onImage.image, onImage.imageEntry, hostPath))
            arguments.push_back(hostPath.string());
        else if (looksLikeDosPath(item) && machine.drives.hostPathOf(item, hostPath))
            arguments.push_back(hostPath.string());
        else
            arguments.push_back(utf8OfCp437(item));
        item.clear();
    }
    return arguments;
}

void runProgram(Pc& machine, const std::string& programPath, const std::string& commandTail) {
    ResolvedPath program;
    if (machine.drives.resolve(programPath, false, program) != 0) return;
    if (access(program.hostPath.c_str(), X_OK) != 0) return;

    const std::string executable = program.hostPath.string();
    std::vector<std::string> arguments = playerArguments(machine, commandTail);
    arguments.insert(arguments.begin(), executable);
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);

    std::string tailVariable = "QUORVISTA_TAIL=" + utf8OfCp437(commandTail);
    std::vector<char*> envp;
    for (char** variable = environ; *variable != nullptr; ++variable)
        if (std::string(*variable).rfind("QUORVISTA_TAIL=", 0) != 0) envp.push_back(*variable);
    envp.push_back(tailVariable.data());
    envp.push_back(nullptr);

    const std::string folder = machine.drives.currentHostFolder().string();

    if (machine.frontEnd) machine.frontEnd->stepAside();
    // Ctrl-C while the player runs is the player's.
    struct sigaction ignore = {}, savedInterrupt = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGINT, &ignore, &savedInterrupt);

    const pid_t child = fork();
    if (child == 0) {
        signal(SIGINT, SIG_DFL);
        if (chdir(folder.c_str()) != 0) _exit(127);
        execve(executable.c_str(), argv.data(), envp.data());
        _exit(127);
    }
    if (child > 0) {
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
    }

    sigaction(SIGINT, &savedInterrupt, nullptr);
    machine.playerCopies.removeCopies();
    if (machine.frontEnd) machine.frontEnd->comeBack();
}

}  // namespace host
