#include "platform/host/dos/program_runner.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/host/pc.h"
#include "platform/host/text/cp437_text.h"

extern char** environ;

namespace host {

namespace {

// The player runs in a process group of its own, which has the terminal while it plays, so
// that what is meant for the player (Ctrl-C, Ctrl-Z) reaches the player and everything it
// started, and what ends us (SIGTERM, SIGHUP) can be passed on to all of it.
volatile sig_atomic_t playerGroup = 0;
volatile sig_atomic_t terminalHandedOver = 0;
int terminal = -1;
struct sigaction savedTermination, savedHangUp, savedStop;

constexpr int passedOn[] = {SIGTERM, SIGHUP, SIGTSTP};

struct sigaction* savedActionOf(int signalNumber) {
    return signalNumber == SIGTERM ? &savedTermination : signalNumber == SIGHUP ? &savedHangUp : &savedStop;
}

// Gives the terminal to a process group as a shell does, with SIGTTOU held off meanwhile.
void handTerminalTo(pid_t group) {
    sigset_t held, previous;
    sigemptyset(&held);
    sigaddset(&held, SIGTTOU);
    sigprocmask(SIG_BLOCK, &held, &previous);
    tcsetpgrp(terminal, group);
    sigprocmask(SIG_SETMASK, &previous, nullptr);
}

// Waits up to two seconds for the group to end, then ends what is left of it by force.
void waitForGroupToEnd(pid_t group) {
    bool leaderReaped = false;
    for (int i = 0; i < 200; ++i) {
        if (!leaderReaped) leaderReaped = waitpid(group, nullptr, WNOHANG) == group;
        if (leaderReaped && kill(-group, 0) != 0) return;
        const timespec pause = {0, 10 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
    kill(-group, SIGKILL);
    if (!leaderReaped) waitpid(group, nullptr, 0);
}

// SIGTERM or SIGHUP while the player runs: the player's group gets it too, and we end only
// once it has gone. SIGTSTP is passed on; the player's stop then stops us (see below).
void onSignalDuringPlay(int signalNumber) {
    const int savedErrno = errno;
    const pid_t group = playerGroup;
    if (group > 0) {
        kill(-group, signalNumber);
        if (signalNumber == SIGTSTP) {
            errno = savedErrno;
            return;
        }
        kill(-group, SIGCONT);
        waitForGroupToEnd(group);
        playerGroup = 0;
    }
    if (terminalHandedOver) handTerminalTo(getpgrp());
    terminalHandedOver = 0;
    // What would have happened without a player now happens, once this handler returns.
    sigaction(signalNumber, savedActionOf(signalNumber), nullptr);
    raise(signalNumber);
    errno = savedErrno;
}

int terminalDescriptor() {
    for (int descriptor : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO})
        if (isatty(descriptor)) return descriptor;
    return -1;
}

// The player stopped (Ctrl-Z): we stop with it, as one job, and on continuing it continues.
void stopWithPlayer(pid_t group) {
    if (terminalHandedOver) handTerminalTo(getpgrp());
    raise(SIGSTOP);
    if (terminalHandedOver) handTerminalTo(group);
    kill(-group, SIGCONT);
}

struct PlayerEnd {
    bool ran = false;    // started and waited for to its end
    int status = 0;      // as waitpid gives it
    int startError = 0;  // why it could not be started
};

constexpr auto quickFailure = std::chrono::seconds(2);

// What ran and how it ended, when that was not with exit code 0; "" otherwise.
std::string failureOf(const std::vector<std::string>& arguments, int status) {
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return "";
    std::string command;
    for (const std::string& argument : arguments) command += (command.empty() ? "" : " ") + argument;
    if (WIFSIGNALED(status))
        return command + ": ended by signal " + std::to_string(WTERMSIG(status)) + " (" + strsignal(WTERMSIG(status)) +
               ")";
    return command + ": exit code " + std::to_string(WEXITSTATUS(status));
}

PlayerEnd runInItsOwnGroup(const std::string& executable, std::vector<char*>& argv, std::vector<char*>& envp,
                           const std::string& folder) {
    PlayerEnd end;
    // The child says on this pipe why exec failed; a successful exec closes it unwritten.
    int startReport[2] = {-1, -1};
    if (pipe2(startReport, O_CLOEXEC) != 0) startReport[0] = startReport[1] = -1;
    terminal = terminalDescriptor();
    // Only a program that has the terminal may hand it on.
    const bool handOver = terminal >= 0 && tcgetpgrp(terminal) == getpgrp();

    sigset_t held, previous;
    sigemptyset(&held);
    for (int signalNumber : passedOn) sigaddset(&held, signalNumber);
    sigprocmask(SIG_BLOCK, &held, &previous);
    struct sigaction passOn = {};
    passOn.sa_handler = onSignalDuringPlay;
    sigemptyset(&passOn.sa_mask);
    for (int signalNumber : passedOn) sigaction(signalNumber, &passOn, savedActionOf(signalNumber));
    // Ctrl-C while the player runs is the player's.
    struct sigaction ignore = {}, savedInterrupt = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGINT, &ignore, &savedInterrupt);

    const pid_t child = fork();
    const int forkError = child < 0 ? errno : 0;
    if (child == 0) {
        setpgid(0, 0);
        if (handOver) handTerminalTo(getpid());
        struct sigaction standard = {};
        standard.sa_handler = SIG_DFL;
        for (int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGTSTP, SIGTTOU, SIGTTIN, SIGQUIT, SIGPIPE})
            sigaction(signalNumber, &standard, nullptr);
        sigprocmask(SIG_SETMASK, &previous, nullptr);
        if (chdir(folder.c_str()) == 0) execve(executable.c_str(), argv.data(), envp.data());
        const int error = errno;
        if (startReport[1] >= 0) {
            [[maybe_unused]] const ssize_t written = write(startReport[1], &error, sizeof error);
        }
        _exit(127);
    }
    if (startReport[1] >= 0) close(startReport[1]);
    if (child > 0) {
        setpgid(child, child);
        if (handOver) handTerminalTo(child);
        terminalHandedOver = handOver;
        playerGroup = child;
    }
    sigprocmask(SIG_SETMASK, &previous, nullptr);

    while (child > 0) {
        int status = 0;
        const pid_t ended = waitpid(child, &status, WUNTRACED);
        if (ended < 0 && errno == EINTR) continue;
        if (ended == child && WIFSTOPPED(status)) {
            stopWithPlayer(child);
            continue;
        }
        if (ended == child) {
            end.ran = true;
            end.status = status;
        }
        break;
    }
    end.startError = forkError;
    if (startReport[0] >= 0) {
        int error = 0;
        ssize_t got;
        do got = read(startReport[0], &error, sizeof error);
        while (got < 0 && errno == EINTR);
        if (got == static_cast<ssize_t>(sizeof error)) end.startError = error;
        close(startReport[0]);
    }

    sigprocmask(SIG_BLOCK, &held, nullptr);
    playerGroup = 0;
    if (terminalHandedOver) handTerminalTo(getpgrp());
    terminalHandedOver = 0;
    for (int signalNumber : passedOn) sigaction(signalNumber, savedActionOf(signalNumber), nullptr);
    sigaction(SIGINT, &savedInterrupt, nullptr);
    sigprocmask(SIG_SETMASK, &previous, nullptr);
    return end;
}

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
        // A file that is there is walked to once: on a folder drive its host path, on an image
        // a private copy. A path to nothing yet may still name a place in a folder.
        std::filesystem::path hostPath;
        ResolvedPath resolved;
        const bool found = looksLikeDosPath(item) && machine.drives.resolve(item, PathWanted::file, resolved) == 0;
        if (found && !resolved.image)
            arguments.push_back(resolved.hostPath.string());
        else if (found && machine.playerCopies.copy(*resolved.image, resolved.imageEntry, hostPath))
            arguments.push_back(hostPath.string());
        else if (!found && looksLikeDosPath(item) && machine.drives.hostPathOf(item, hostPath))
            arguments.push_back(hostPath.string());
        else
            arguments.push_back(utf8OfCp437(item));
        item.clear();
    }
    return arguments;
}

void runProgram(Pc& machine, const std::string& programPath, const std::string& commandTail) {
    ResolvedPath program;
    std::string failure;
    if (machine.drives.resolve(programPath, PathWanted::file, program) != platform::dosError::none)
        failure = "cannot start " + utf8OfCp437(programPath) + ": not found";
    else if (access(program.hostPath.c_str(), X_OK) != 0)
        failure = "cannot start " + program.hostPath.string() + ": " + std::strerror(errno);
    if (!failure.empty()) {
        if (machine.frontEnd) {
            machine.frontEnd->stepAside();
            machine.frontEnd->playerFailed(failure);
            machine.frontEnd->comeBack();
        }
        return;
    }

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
    const auto started = std::chrono::steady_clock::now();
    const PlayerEnd end = runInItsOwnGroup(executable, argv, envp, folder);
    machine.playerCopies.removeCopies();
    // A player that could not start, or failed at once, is shown failing; one that played a
    // while has been seen and heard.
    if (end.startError != 0)
        failure = "cannot start " + executable + ": " + std::strerror(end.startError);
    else if (std::chrono::steady_clock::now() - started < quickFailure && end.ran)
        failure = failureOf(arguments, end.status);
    if (machine.frontEnd) {
        if (!failure.empty()) machine.frontEnd->playerFailed(failure);
        machine.frontEnd->comeBack();
    }
}

}  // namespace host
