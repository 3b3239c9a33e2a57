// The host's signals, in one place. The handlers only note a signal and wake whoever waits
// (the wake descriptor); the program acts on it at its next safe point. What must be undone on
// the way out is one list in a fixed order: the player's process group, the private copies,
// the terminal. The list runs on an ending signal (SIGTERM, SIGHUP, SIGQUIT: then the program
// dies by that signal, whatever the front-end), on a crash (from the handler: nothing waits),
// and on a dead display. A noted ending signal or break that no safe point takes within half a
// second (a call that blocks) is acted on from a timer's handler (SIGALRM is ours); so is a
// way out that outlasts its bound, a break's included.
#pragma once

namespace host::signals {

enum class Step { playerGroup, copies, terminal };

// A step's work. It may run inside a signal handler, so it calls only async-signal-safe
// functions; with mayWait false it must not wait either. signalNumber is what ends us.
using Cleanup = void (*)(int signalNumber, bool mayWait);
void setCleanup(Step step, Cleanup cleanup);

// Installs the handlers, once. A signal ignored when we started (nohup) stays ignored.
void install();

// Readable once a signal has been noted; drain() empties it before the noted flags are read.
int wakeDescriptor();
void drain();

// Each is true once per noted signal. SIGWINCH and SIGCHLD only wake: the front-end looks at
// its size at every drawing, the player's wait at the player.
bool takeInterrupt();  // SIGINT: the user's Ctrl-Break, which ends the program
// A SIGINT noted while it was the player's Ctrl-C, forgotten: the program goes on.
void dropInterrupt();
bool takeStop();      // SIGTSTP sent to us
bool takeContinue();  // SIGCONT

// The ending signal noted, 0 for none.
int endingSignal();

// The safe point: an ending signal runs the list and ends the program by it; a stop gives the
// terminal back and stops (takeContinue() then says to take it again).
void actOnSignals();

// The list, then the end by the signal (its default action).
[[noreturn]] void endBy(int signalNumber);

// The list, for a way out that is no signal (a dead display): each step may wait.
void runCleanup(int signalNumber);

}  // namespace host::signals
