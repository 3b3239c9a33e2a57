// An ending signal ends the program whatever it is doing, also while a write or an open
// blocks: a terminal that stops reading, a FIFO given to --dump with no reader. What the way
// out undoes is undone all the same (the terminal's modes).
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using testing_support::catalogueLine;
using testing_support::TempFolder;

constexpr auto patience = std::chrono::seconds(10);  // only a program that never ends takes it

// Whether the process comes to sleep in the call on the descriptor given (-1: any), and in the
// kernel's wait named: a moment in another open or write, which goes on, is not the one.
bool comesToWaitIn(pid_t process, long call, long descriptor, const std::string& wait) {
    const std::string proc = "/proc/" + std::to_string(process);
    for (auto until = std::chrono::steady_clock::now() + patience; std::chrono::steady_clock::now() < until;) {
        std::ifstream syscallFile(proc + "/syscall"), wchanFile(proc + "/wchan");
        long number = -1;
        std::string first, waitingIn;
        if (syscallFile >> number >> first && wchanFile >> waitingIn && number == call && waitingIn == wait &&
            (descriptor < 0 || std::stol(first, nullptr, 16) == descriptor))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Its wait status once it ends; -1 when it does not end, and it is then killed.
int endOf(pid_t child) {
    int status = 0;
    for (auto until = std::chrono::steady_clock::now() + patience; std::chrono::steady_clock::now() < until;) {
        if (waitpid(child, &status, WNOHANG) == child) return status;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return -1;
}

struct ProgramFolder {
    TempFolder folder;
    ProgramFolder() {
        folder.write("VORLANDA.DAT", catalogueLine("ZOLVIK\\AERODROM.MOD", "Aerodrome"));
        folder.write("VORLANDA.CFG", "PLAYER.SH\r\n\r\n");
        folder.write("PLAYER.SH", "#!/bin/sh\n");
        fs::permissions(folder.path() / "PLAYER.SH", fs::perms::owner_all);
    }
};

// A shell that started the tests in the background had SIGINT and SIGQUIT ignored, which the
// program then keeps: the child takes every signal of the table as a terminal would send it.
void keepNoSignalIgnored() {
    for (int signalNumber : {SIGTERM, SIGHUP, SIGQUIT, SIGINT}) signal(signalNumber, SIG_DFL);
}

// The master's line discipline holds this much at most (N_TTY_BUF_SIZE less one); until it is
// full the kernel moves queued output into it in its own time, freeing room in the queue.
constexpr int masterHolds = 4095;

// Fills the terminal's output queue for good: once the master holds all it can, nothing frees
// room any more, so the program's first write to the terminal blocks whatever its size.
void fillOutputQueue(int slave, int master) {
    const std::string filler(4096, 'x');
    fcntl(slave, F_SETFL, O_NONBLOCK);
    for (int held = 0; held < masterHolds; ioctl(master, FIONREAD, &held)) {
        while (write(slave, filler.data(), filler.size()) > 0) {
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    while (write(slave, filler.data(), filler.size()) > 0) {
    }
    fcntl(slave, F_SETFL, 0);
}

// Starts the program on the terminal whose master is given, with nothing read from it.
pid_t startOnStalledTerminal(int master, const std::vector<std::string>& arguments) {
    const std::string slaveName = ptsname(master);
    const pid_t child = fork();
    if (child != 0) return child;
    keepNoSignalIgnored();
    setsid();
    const int slave = open(slaveName.c_str(), O_RDWR);
    ioctl(slave, TIOCSCTTY, 0);
    for (int descriptor = 0; descriptor < 3; ++descriptor) dup2(slave, descriptor);
    fillOutputQueue(1, master);
    setenv("TERM", "xterm-256color", 1);
    std::vector<char*> argv = {const_cast<char*>(QUORVISTA_PROGRAM)};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    execv(QUORVISTA_PROGRAM, argv.data());
    _exit(127);
}

TEST(EndingSignals, EndTheProgramWhileAWriteOrAnOpenBlocks) {
    const struct {
        const char* what;
        int signalNumber;
    } signalsSent[] = {{"SIGTERM", SIGTERM}, {"SIGHUP", SIGHUP}, {"SIGQUIT", SIGQUIT}, {"SIGINT", SIGINT}};
    ProgramFolder program;
    for (const auto& sent : signalsSent) {
        SCOPED_TRACE(sent.what);
        // --dump to a FIFO that nobody opens: the run ends on the keys, then the open blocks.
        {
            TempFolder work;
            const fs::path fifo = work.path() / "screen";
            ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
            const pid_t child = fork();
            if (child == 0) {
                keepNoSignalIgnored();
                execl(QUORVISTA_PROGRAM, QUORVISTA_PROGRAM, "--ui", "headless", "--keys", "\\e", "--dump", fifo.c_str(),
                      program.folder.path().c_str(), static_cast<char*>(nullptr));
                _exit(127);
            }
            ASSERT_TRUE(comesToWaitIn(child, 257, -1, "wait_for_partner")) << "--dump FIFO: the open was not reached";
            kill(child, sent.signalNumber);
            const int status = endOf(child);
            if (status == -1)
                ADD_FAILURE() << "--dump FIFO: still running";
            else if (sent.signalNumber == SIGINT)
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 255) << "--dump FIFO: status " << status;
            else
                EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sent.signalNumber)
                    << "--dump FIFO: status " << status;
        }
        // A terminal that stops reading: before the screens are up the no-drive line on standard
        // error blocks, with a drive the screens' first write does.
        const fs::path disc = program.folder.path() / "disc";
        fs::create_directories(disc);
        const struct {
            const char* what;
            std::vector<std::string> arguments;
            long descriptor;
            bool taken;
        } stalls[] = {
            {"the no-drive line", {program.folder.path().string()}, 2, false},
            {"the screens", {"--cdrom", "D=" + disc.string(), program.folder.path().string()}, 1, true},
        };
        for (const auto& stall : stalls) {
            SCOPED_TRACE(stall.what);
            const int master = posix_openpt(O_RDWR | O_NOCTTY);
            ASSERT_GE(master, 0);
            ASSERT_EQ(grantpt(master), 0);
            ASSERT_EQ(unlockpt(master), 0);
            termios found;
            ASSERT_EQ(tcgetattr(master, &found), 0);
            const pid_t child = startOnStalledTerminal(master, stall.arguments);
            ASSERT_TRUE(comesToWaitIn(child, 1, stall.descriptor, "wait_woken"))
                << "stalled terminal: the write was not reached";
            termios taken;
            ASSERT_EQ(tcgetattr(master, &taken), 0);
            EXPECT_EQ((taken.c_lflag & ICANON) == 0, stall.taken) << "stalled terminal: taken or not";
            kill(child, sent.signalNumber);
            const int status = endOf(child);
            EXPECT_NE(status, -1) << "stalled terminal: still running";
            termios left;
            ASSERT_EQ(tcgetattr(master, &left), 0);
            EXPECT_EQ(left.c_lflag & (ICANON | ECHO), found.c_lflag & (ICANON | ECHO))
                << "stalled terminal: its modes were not given back";
            close(master);
        }
    }
}

}  // namespace
