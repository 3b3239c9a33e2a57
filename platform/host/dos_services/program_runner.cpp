#include "platform/host/dos_services/program_runner.h"

#include <fcntl.h>
#include <linux/close_range.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "platform/host/dos_services/own_terminal.h"
#include "platform/host/pc.h"
#include "platform/host/signals.h"
#include "platform/host/watchdog.h"
#include "terminal/cp437_text.h"

extern char** environ;

namespace host {

namespace {

// The player runs in a process group of its own, which has the terminal while it plays, so
// that what is meant for the player (Ctrl-C, Ctrl-Z) reaches the player and everything it
// started, and what ends us (SIGTERM, SIGHUP, SIGQUIT) can be passed on to all of it.
volatile sig_atomic_t playerGroup = 0;
volatile sig_atomic_t terminalHandedOver = 0;
int terminal = -1;

constexpr int groupEndTries = 200;
constexpr timespec groupEndPause = {0, 10 * 1000 * 1000};  // 200 of them: two seconds

// Gives the terminal to a process group as a shell does, with SIGTTOU held off meanwhile.
void handTerminalTo(pid_t group) {
    sigset_t held, previous;
    sigemptyset(&held);
    sigaddset(&held, SIGTTOU);
    sigprocmask(SIG_BLOCK, &held, &previous);
    tcsetpgrp(terminal, group);
    sigprocmask(SIG_SETMASK, &previous, nullptr);
}

// Our children in the group that have ended (with the program a subreaper, what the player
// left behind becomes ours when its parent ends).
void reap(pid_t group) {
    while (waitpid(-group, nullptr, WNOHANG) > 0) {
    }
}

// What is left of the group gets the signal; with mayWait, whatever is still there after two
// seconds is ended by force. Only async-signal-safe calls: this is also a step of the way out.
void endGroup(pid_t group, int signalNumber, bool mayWait) {
    if (kill(-group, signalNumber) != 0) return;
    kill(-group, SIGCONT);
    if (!mayWait) return;
    for (int i = 0; i < groupEndTries; ++i) {
        reap(group);
        if (kill(-group, 0) != 0) return;
        nanosleep(&groupEndPause, nullptr);
    }
    kill(-group, SIGKILL);
    for (int i = 0; i < groupEndTries && kill(-group, 0) == 0; ++i) {
        reap(group);
        nanosleep(&groupEndPause, nullptr);
    }
}

void takeTerminalBack() {
    if (terminalHandedOver) handTerminalTo(getpgrp());
    terminalHandedOver = 0;
}

// The first step of the way out: the player's group ends with us, and the terminal is ours
// again for the steps after it.
void endPlayerOnTheWayOut(int signalNumber, bool mayWait) {
    const pid_t group = playerGroup;
    if (group > 0) endGroup(group, signalNumber, mayWait);
    if (mayWait) {
        playerGroup = 0;
        watchdog::watchGroup(0);
    }
    takeTerminalBack();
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
    signals::takeContinue();
    if (terminalHandedOver) handTerminalTo(group);
    kill(-group, SIGCONT);
}

struct PlayerEnd {
    bool ran = false;    // started and waited for to its end
    int status = 0;      // as waitpid gives it
    int startError = 0;  // why it could not be started
    // When the player itself ended (what it left behind may take longer).
    std::chrono::steady_clock::time_point ended = std::chrono::steady_clock::now();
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

// The child, between fork and exec: only async-signal-safe calls.
[[noreturn]] void startPlayer(const std::string& executable, std::vector<char*>& argv, std::vector<char*>& envp,
                              const std::string& folder, bool handOver, int ownTerminal, pid_t parent, int startReport,
                              const sigset_t& mask) {
    if (ownTerminal >= 0)
        takeOwnTerminal(ownTerminal);
    else
        setpgid(0, 0);
    // The player ends with us, also when we are killed outright; a parent already gone
    // before this took hold is seen by its successor's id.
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(127);
    if (handOver) handTerminalTo(getpid());
    struct sigaction standard = {};
    standard.sa_handler = SIG_DFL;
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP, SIGTSTP, SIGTTOU, SIGTTIN, SIGQUIT, SIGPIPE, SIGCHLD, SIGCONT,
                             SIGWINCH, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT})
        sigaction(signalNumber, &standard, nullptr);
    sigprocmask(SIG_SETMASK, &mask, nullptr);
    // No descriptor of ours reaches the player (the disc image library opens its files without
    // close-on-exec); the start report still closes at exec.
    close_range(3, ~0U, CLOSE_RANGE_CLOEXEC);
    if (chdir(folder.c_str()) == 0) execve(executable.c_str(), argv.data(), envp.data());
    const int error = errno;
    if (startReport >= 0) {
        [[maybe_unused]] const ssize_t written = write(startReport, &error, sizeof error);
    }
    _exit(127);
}

// Waits for the player's end, a signal noted meanwhile acted on: SIGTSTP is passed on (the
// player's stop then stops us, see above), an ending signal ends the group and us. The
// front-end's descriptor is watched meanwhile. A player stopped in a terminal of the
// front-end's own has nobody else to continue it: it goes on at once.
void waitForPlayer(pid_t child, FrontEnd* frontEnd, bool ownTerminal, PlayerEnd& end) {
    int watched = frontEnd ? frontEnd->descriptorDuringPlay() : -1;
    for (;;) {
        signals::drain();
        if (signals::takeStop()) kill(-child, SIGTSTP);
        if (signals::endingSignal() != 0) signals::actOnSignals();
        int status = 0;
        const pid_t ended = waitpid(child, &status, WNOHANG | WUNTRACED);
        if (ended == child && WIFSTOPPED(status)) {
            if (ownTerminal)
                kill(-child, SIGCONT);
            else
                stopWithPlayer(child);
            continue;
        }
        if (ended == child) {
            end.ran = true;
            end.status = status;
            end.ended = std::chrono::steady_clock::now();
            return;
        }
        if (ended < 0 && errno != EINTR) return;
        pollfd ready[2] = {{signals::wakeDescriptor(), POLLIN, 0}, {watched, POLLIN, 0}};
        if (poll(ready, watched >= 0 ? 2 : 1, -1) <= 0 || ready[1].revents == 0) continue;
        if (ready[1].revents & POLLNVAL)
            watched = -1;
        else
            frontEnd->descriptorReady();
    }
}

PlayerEnd runInItsOwnGroup(const std::string& executable, std::vector<char*>& argv, std::vector<char*>& envp,
                           const std::string& folder, FrontEnd* frontEnd) {
    PlayerEnd end;
    signals::install();
    signals::setCleanup(signals::Step::playerGroup, endPlayerOnTheWayOut);
    // What the player leaves running when it ends becomes ours, to be ended and reaped.
    prctl(PR_SET_CHILD_SUBREAPER, 1);
    // The child says on this pipe why exec failed; a successful exec closes it unwritten.
    int startReport[2] = {-1, -1};
    if (pipe2(startReport, O_CLOEXEC) != 0) startReport[0] = startReport[1] = -1;
    terminal = terminalDescriptor();
    // A front-end may give the player a terminal of its own; otherwise the player gets ours,
    // and only a program that has the terminal may hand it on.
    const int ownTerminal = frontEnd ? frontEnd->terminalForPlayer() : -1;
    const bool handOver = ownTerminal < 0 && terminal >= 0 && tcgetpgrp(terminal) == getpgrp();

    watchdog::start();
    // Ctrl-C while the player runs is the player's.
    struct sigaction ignore = {}, savedInterrupt = {};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGINT, &ignore, &savedInterrupt);
    // The child is in its group, and the group noted, before any signal is acted on.
    sigset_t held, previous;
    sigfillset(&held);
    sigprocmask(SIG_BLOCK, &held, &previous);
    const pid_t parent = getpid();
    const pid_t child = fork();
    const int forkError = child < 0 ? errno : 0;
    if (child == 0)
        startPlayer(executable, argv, envp, folder, handOver, ownTerminal, parent, startReport[1], previous);
    if (startReport[1] >= 0) close(startReport[1]);
    if (child > 0) {
        // A session leader cannot be moved into a group (nor lead one made for it first).
        if (ownTerminal < 0) setpgid(child, child);
        if (handOver) handTerminalTo(child);
        terminalHandedOver = handOver;
        playerGroup = child;
        watchdog::watchGroup(child);
    }
    sigprocmask(SIG_SETMASK, &previous, nullptr);

    if (child > 0) waitForPlayer(child, frontEnd, ownTerminal >= 0, end);
    end.startError = forkError;
    if (startReport[0] >= 0) {
        int error = 0;
        ssize_t got;
        do got = read(startReport[0], &error, sizeof error);
        while (got < 0 && errno == EINTR);
        if (got == static_cast<ssize_t>(sizeof error)) end.startError = error;
        close(startReport[0]);
    }

    // What the player started and left behind goes with it.
    if (child > 0) endGroup(child, SIGTERM, true);
    playerGroup = 0;
    watchdog::watchGroup(0);
    takeTerminalBack();
    sigaction(SIGINT, &savedInterrupt, nullptr);
    signals::dropInterrupt();
    return end;
}

// A player that is not started: the user sees why, as a failing player is shown.
void showFailure(Pc& machine, const std::string& failure) {
    if (machine.frontEnd) machine.frontEnd->playerNotStarted(failure);
}

}  // namespace

bool startsPrograms() { return true; }

void runProgram(Pc& machine, const std::string& programPath, const std::string& commandTail) {
    ResolvedPath program;
    std::string failure;
    if (machine.drives.resolve(programPath, PathWanted::file, program) != platform::dosError::none)
        failure = "cannot start " + utf8OfCp437(programPath) + ": not found";
    else if (access(program.hostPath.c_str(), X_OK) != 0)
        failure = "cannot start " + program.hostPath.string() + ": " + std::strerror(errno);
    if (!failure.empty()) return showFailure(machine, failure);

    const std::string executable = program.hostPath.string();
    std::vector<std::string> copiedFrom;
    std::vector<std::string> arguments = playerArguments(machine, commandTail, failure, &copiedFrom);
    // A module the player cannot be given is not played: the user sees why.
    if (!failure.empty()) {
        machine.playerCopies.removeCopies();
        return showFailure(machine, failure);
    }
    arguments.insert(arguments.begin(), executable);
    std::vector<char*> argv;
    for (std::string& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);

    std::string tailVariable = "QUORVISTA_TAIL=" + utf8OfCp437(commandTail);
    std::vector<char*> envp;
    for (char** variable = environ; *variable != nullptr; ++variable)
        if (std::string(*variable).rfind("QUORVISTA_TAIL=", 0) != 0 &&
            std::string(*variable).rfind("QUORVISTA_COPY_OF_", 0) != 0)
            envp.push_back(*variable);
    envp.push_back(tailVariable.data());
    // A private copy's argument (1 for the first) is named by the disc's path, which its owner knows.
    std::vector<std::string> copyVariables;
    for (size_t i = 0; i < copiedFrom.size(); ++i)
        if (!copiedFrom[i].empty())
            copyVariables.push_back("QUORVISTA_COPY_OF_" + std::to_string(i + 1) + "=" + copiedFrom[i]);
    for (std::string& variable : copyVariables) envp.push_back(variable.data());
    envp.push_back(nullptr);

    const std::string folder = machine.drives.currentHostFolder().string();

    if (machine.frontEnd) machine.frontEnd->stepAside();
    const auto started = std::chrono::steady_clock::now();
    const PlayerEnd end = runInItsOwnGroup(executable, argv, envp, folder, machine.frontEnd.get());
    machine.playerCopies.removeCopies();
    // A player that could not start, or failed at once, is shown failing; one that played a
    // while has been seen and heard.
    if (end.startError != 0)
        failure = "cannot start " + executable + ": " + std::strerror(end.startError);
    else if (end.ended - started < quickFailure && end.ran)
        failure = failureOf(arguments, end.status);
    if (machine.frontEnd) {
        if (!failure.empty()) machine.frontEnd->playerFailed(failure);
        machine.frontEnd->comeBack();
    }
}

}  // namespace host
