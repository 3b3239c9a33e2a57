#include "platform/host/signals.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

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

}  // namespace
