#include "platform/host/signals.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "tests/support/temp_folder.h"

namespace {

// In a child of its own, as the handlers stay: whether the first wait, after the handlers were
// installed and maybe a signal came, wakes at once.
bool firstWaitWakes(int signalNumber) {
    const pid_t child = fork();
    if (child == 0) {
        host::signals::install();
        if (signalNumber != 0) raise(signalNumber);
        pollfd wake = {host::signals::wakeDescriptor(), POLLIN, 0};
        _exit(poll(&wake, 1, 0) == 1 ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status));
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A signal noted once the handlers are in wakes the first wait, however soon it came.
TEST(Signals, ASignalBeforeTheFirstWaitWakesIt) {
    EXPECT_TRUE(firstWaitWakes(SIGINT));
    EXPECT_TRUE(firstWaitWakes(SIGTERM));
    EXPECT_TRUE(firstWaitWakes(SIGTSTP));
    EXPECT_FALSE(firstWaitWakes(0));
}

// A break taken at a keyboard call ends the program; a way out that then blocks for good (an
// open of a FIFO nobody reads) ends all the same, as the break does.
TEST(Signals, ABreakTakenStillEndsWhenTheWayOutBlocks) {
    testing_support::TempFolder work;
    const std::string fifo = (work.path() / "screen").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const pid_t child = fork();
    if (child == 0) {
        host::signals::install();
        raise(SIGINT);
        if (!host::signals::takeInterrupt()) _exit(1);
        open(fifo.c_str(), O_WRONLY);
        _exit(2);
    }
    // Only a child that never ends takes this long: it is then killed.
    int status = 0;
    for (auto until = std::chrono::steady_clock::now() + std::chrono::seconds(15);
         waitpid(child, &status, WNOHANG) != child;) {
        if (std::chrono::steady_clock::now() > until) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            FAIL() << "the break taken did not end it";
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 255) << "status " << status;
}

// A break that was the player's is forgotten: nothing ends the program for it later.
TEST(Signals, ABreakDroppedEndsNothing) {
    const pid_t child = fork();
    if (child == 0) {
        host::signals::install();
        raise(SIGINT);
        host::signals::dropInterrupt();
        itimerval left = {};
        getitimer(ITIMER_REAL, &left);
        _exit(left.it_value.tv_sec == 0 && left.it_value.tv_usec == 0 && !host::signals::takeInterrupt() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "status " << status;
}

}  // namespace
