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

#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using testing_support::catalogueLine;
using testing_support::TempFolder;

constexpr auto patience = std::chrono::seconds(10);  // only a program that never ends takes it

// The number of the system call the process waits in, -1 when it is not in one.
long blockedCall(pid_t process) {
    std::ifstream file("/proc/" + std::to_string(process) + "/syscall");
    long number = -1;
    return file >> number ? number : -1;
}

// Whether the process comes to wait in the call.
bool comesToBlockIn(pid_t process, long call) {
    for (auto until = std::chrono::steady_clock::now() + patience; std::chrono::steady_clock::now() < until;) {
        if (blockedCall(process) == call) return true;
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

// Starts the program on the terminal whose master is given, with nothing read from it: the
// terminal's output queue is filled first, so that the program's first write blocks.
pid_t startOnStalledTerminal(int master, const std::string& program) {
    const std::string slaveName = ptsname(master);
    const pid_t child = fork();
    if (child != 0) return child;
    keepNoSignalIgnored();
    setsid();
    const int slave = open(slaveName.c_str(), O_RDWR);
    ioctl(slave, TIOCSCTTY, 0);
    for (int descriptor = 0; descriptor < 3; ++descriptor) dup2(slave, descriptor);
    fcntl(1, F_SETFL, O_NONBLOCK);
    const std::string filler(4096, 'x');
    while (write(1, filler.data(), filler.size()) > 0) {
    }
    fcntl(1, F_SETFL, 0);
    setenv("TERM", "xterm-256color", 1);
    execl(QUORVISTA_PROGRAM, QUORVISTA_PROGRAM, program.c_str(), static_cast<char*>(nullptr));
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
            ASSERT_TRUE(comesToBlockIn(child, 257)) << "--dump FIFO: the open was not reached";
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
        // A terminal that stops reading: the program's write to it blocks.
        {
            const int master = posix_openpt(O_RDWR | O_NOCTTY);
            ASSERT_GE(master, 0);
            ASSERT_EQ(grantpt(master), 0);
            ASSERT_EQ(unlockpt(master), 0);
            termios found;
            ASSERT_EQ(tcgetattr(master, &found), 0);
            const pid_t child = startOnStalledTerminal(master, program.folder.path().string());
            ASSERT_TRUE(comesToBlockIn(child, 1)) << "stalled terminal: the write was not reached";
            termios taken;
            ASSERT_EQ(tcgetattr(master, &taken), 0);
            EXPECT_EQ(taken.c_lflag & ICANON, 0u) << "stalled terminal: not taken";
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
