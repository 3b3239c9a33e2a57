// Program execution in the browser: whatever player the configuration names, the page's
// own plays the module the command tail names.
#include <sys/stat.h>

#include <filesystem>

#include "platform/host/dos_services/program_runner.h"
#include "platform/host/pc.h"
#include "platform/web/page_bridge.h"

namespace host {

namespace {

bool isFile(const std::string& path) {
    struct stat status;
    return stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

void showFailure(Pc& machine, const std::string& failure) {
    if (machine.frontEnd) machine.frontEnd->playerNotStarted(failure);
}

}  // namespace

bool startsPrograms() { return false; }

void runProgram(Pc& machine, const std::string&, const std::string& commandTail) {
    std::string failure;
    const std::vector<std::string> arguments = playerArguments(machine, commandTail, failure);
    std::string module;
    // The last argument that is a regular file wins, so options and names that match no file are
    // passed over: with "-x A.MOD B.MOD", both files present, B.MOD plays.
    for (const std::string& argument : arguments)
        if (isFile(argument)) module = argument;
    // A reason already given by playerArguments is kept in preference to this one.
    if (failure.empty() && module.empty()) failure = "no module to play in: " + commandTail;
    if (!failure.empty()) {
        machine.playerCopies.removeCopies();
        return showFailure(machine, failure);
    }
    if (machine.frontEnd) machine.frontEnd->stepAside();
    web::playOnPage(module, std::filesystem::path(module).filename().string());
    // Only now, as playOnPage returns once the listener has left, and the module may itself be one
    // of the copies.
    machine.playerCopies.removeCopies();
    if (machine.frontEnd) machine.frontEnd->comeBack();
}

}  // namespace host
