#include "platform/host/signals.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <initializer_list>

#include "platform/host/watchdog.h"

namespace host::signals {

namespace {

constexpr int stepCount = 3;
Cleanup steps[stepCount] = {};

volatile sig_atomic_t interruptNoted = 0, stopNoted = 0, continueNoted = 0;
volatile sig_atomic_t endingNoted = 0;
int wakePipe[2] = {-1, -1};

constexpr int endingSignals[] = {SIGTERM, SIGHUP, SIGQUIT};
constexpr int crashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
// A safe point comes within milliseconds, unless a call blocks (a terminal that stops reading,
// a FIFO with no reader): past this bound the signal is acted on from the timer's handler.
constexpr itimerval safePointBound = {{0, 0}, {0, 500 * 1000}};
// The way out waits for the player's group (two seconds, then two more after SIGKILL).
constexpr itimerval wayOutBound = {{0, 0}, {5, 0}};
constexpr itimerval disarmed = {};
volatile sig_atomic_t boundArmed = 0;

void armBound(const itimerval& bound) {
    setitimer(ITIMER_REAL, &bound, nullptr);
    boundArmed = 1;
}

void makeWakePipe() {
    // Close-on-exec: the player has no business with it.
    if (wakePipe[0] < 0 && pipe2(wakePipe, O_NONBLOCK | O_CLOEXEC) != 0) wakePipe[0] = wakePipe[1] = -1;
}

// A full pipe means whoever waits is awake already.
void wake() {
    const char byte = 1;
    [[maybe_unused]] const ssize_t written = write(wakePipe[1], &byte, 1);
}

void onSignal(int signalNumber) {
    const int savedErrno = errno;
    switch (signalNumber) {
        case SIGINT:
            interruptNoted = 1;
            if (!boundArmed) armBound(safePointBound);
            break;
        case SIGTSTP: stopNoted = 1; break;
        case SIGCONT: continueNoted = 1; break;
        case SIGWINCH:
        case SIGCHLD: break;
        default:
            if (endingNoted == 0) endingNoted = signalNumber;
            if (!boundArmed) armBound(safePointBound);
    }
    wake();
    errno = savedErrno;
}

void runSteps(int signalNumber, bool mayWait) {
    for (Cleanup step : steps)
        if (step != nullptr) step(signalNumber, mayWait);
}

// A crash cannot wait for a safe point: the list runs here, without waiting, and the signal
// then ends us as it would have. The crash is ours: the player's group is ended by SIGTERM.
void onCrash(int signalNumber) {
    runSteps(SIGTERM, false);
    signal(signalNumber, SIG_DFL);
    raise(signalNumber);
}

[[noreturn]] void dieBy(int signalNumber) {
    signal(signalNumber, SIG_DFL);
    sigset_t ending;
    sigemptyset(&ending);
    sigaddset(&ending, signalNumber);
    sigprocmask(SIG_UNBLOCK, &ending, nullptr);
    raise(signalNumber);
    // A signal that does not end a process by default (none of ours) still ends this one.
    _exit(128 + signalNumber);
}

// No safe point came in time, or the way out itself is held up: the list runs here without
// waiting, and the program ends as it would have (a break with 255, as Ctrl-Break does).
void onOverdue(int) {
    const int signalNumber = endingNoted;
    runSteps(signalNumber != 0 ? signalNumber : SIGTERM, false);
    if (signalNumber != 0) dieBy(signalNumber);
    _exit(255);
}

void installHandler(int signalNumber, void (*handler)(int)) {
    struct sigaction action = {}, previous = {};
    action.sa_handler = handler;
    // A call the program makes goes on after a noted signal; the waits wake by the pipe.
    action.sa_flags = SA_RESTART;
    sigemptyset(&action.sa_mask);
    sigaction(signalNumber, &action, &previous);
    if (previous.sa_handler == SIG_IGN && signalNumber != SIGCHLD) sigaction(signalNumber, &previous, nullptr);
}

bool take(volatile sig_atomic_t& noted) {
    if (noted == 0) return false;
    noted = 0;
    return true;
}

}  // namespace

void setCleanup(Step step, Cleanup cleanup) { steps[static_cast<int>(step)] = cleanup; }

void install() {
    static bool installed = false;
    if (installed) return;
    installed = true;
    makeWakePipe();
    for (int signalNumber : {SIGINT, SIGTSTP, SIGCONT, SIGWINCH, SIGCHLD}) installHandler(signalNumber, onSignal);
    for (int signalNumber : endingSignals) installHandler(signalNumber, onSignal);
    for (int signalNumber : crashSignals) installHandler(signalNumber, onCrash);
    installHandler(SIGALRM, onOverdue);
}

int wakeDescriptor() {
    makeWakePipe();
    return wakePipe[0];
}

void drain() {
    char bytes[64];
    if (wakePipe[0] >= 0)
        while (read(wakePipe[0], bytes, sizeof bytes) > 0) {
        }
}

bool takeInterrupt() {
    if (!take(interruptNoted)) return false;
    // The break ends the program at this keyboard call: its way out is bounded as an ending
    // signal's is (a --dump FIFO with no reader, a terminal that stopped reading).
    if (endingNoted == 0) armBound(wayOutBound);
    return true;
}

void dropInterrupt() {
    if (!take(interruptNoted) || endingNoted != 0 || !boundArmed) return;
    setitimer(ITIMER_REAL, &disarmed, nullptr);
    boundArmed = 0;
}
bool takeStop() { return take(stopNoted); }
bool takeContinue() { return take(continueNoted); }

int endingSignal() { return endingNoted; }

void actOnSignals() {
    if (const int signalNumber = endingNoted) endBy(signalNumber);
    if (!takeStop()) return;
    // The terminal is given back as on the way out; on continuing, whoever took it takes it
    // again.
    if (Cleanup terminal = steps[static_cast<int>(Step::terminal)]) terminal(SIGTSTP, false);
    raise(SIGSTOP);
}

void runCleanup(int signalNumber) { runSteps(signalNumber, true); }

void endBy(int signalNumber) {
    armBound(wayOutBound);
    runCleanup(signalNumber);
    watchdog::sayDone();
    dieBy(signalNumber);
}

}  // namespace host::signals
