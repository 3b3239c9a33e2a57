#include "platform/host/frontend/terminal/terminal_front_end.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <iterator>
#include <regex>
#include <string>
#include <thread>

#include "platform/host/machine/vga.h"

namespace {

// The front-end in a child process whose terminal is a pty; the test is the terminal. It
// answers the cursor query, or never does, and types keys when the child's output shows a
// mark. The child writes its findings as marks too.
class PtyRun {
public:
    PtyRun(bool answersCursor, const std::function<void(host::TerminalFrontEnd&, host::Keyboard&)>& body,
           bool alternateScreen = true, unsigned short columns = 100, unsigned short rows = 30)
        : answers_(answersCursor) {
        winsize size = {};
        size.ws_row = rows;
        size.ws_col = columns;
        pid_ = forkpty(&master_, nullptr, nullptr, &size);
        if (pid_ == 0) {
            host::Vga vga;
            host::TerminalProfile profile;
            profile.alternateScreen = alternateScreen;
            host::Keyboard keyboard;
            {
                host::TerminalFrontEnd frontEnd(vga, profile);
                body(frontEnd, keyboard);
            }
            _exit(0);
        }
    }

    ~PtyRun() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (master_ >= 0) close(master_);
    }

    // Reads until the output holds the text (past what an earlier wait consumed); false after
    // ten seconds.
    bool waitFor(const std::string& text) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        for (;;) {
            const size_t at = output.find(text, consumed_);
            if (at != std::string::npos) {
                consumed_ = at + text.size();
                return true;
            }
            if (std::chrono::steady_clock::now() > deadline || !readSome(100)) return false;
        }
    }

    // The terminal takes a new size, as a window that grows.
    void resize(unsigned short columns, unsigned short rows) {
        winsize size = {};
        size.ws_row = rows;
        size.ws_col = columns;
        ioctl(master_, TIOCSWINSZ, &size);
    }

    void type(const std::string& bytes) {
        [[maybe_unused]] const ssize_t written = write(master_, bytes.data(), bytes.size());
    }

    // Reads to the end of the child's output; true when it ended with exit code 0.
    bool finished() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline && readSome(100)) {
        }
        int status = 0;
        const bool ended = waitpid(pid_, &status, 0) == pid_;
        pid_ = -1;
        return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    }

    int count(const std::string& text) const {
        int found = 0;
        for (size_t at = output.find(text); at != std::string::npos; at = output.find(text, at + 1)) ++found;
        return found;
    }

    std::string output;
    std::string typedBeforeAnswer;  // keys a person types just before the first answer
    static constexpr const char* query = "\x1B[6n";

private:
    // False once the child's side is closed.
    bool readSome(int milliseconds) {
        pollfd watched = {master_, POLLIN, 0};
        if (poll(&watched, 1, milliseconds) <= 0) return !(watched.revents & (POLLHUP | POLLERR));
        char bytes[4096];
        const ssize_t count = read(master_, bytes, sizeof bytes);
        if (count <= 0) return false;
        const size_t before = output.size() >= 3 ? output.size() - 3 : 0;
        output.append(bytes, static_cast<size_t>(count));
        if (answers_)
            for (size_t at = output.find(query, before); at != std::string::npos; at = output.find(query, at + 1)) {
                type(typedBeforeAnswer);
                typedBeforeAnswer.clear();
                type("\x1B[5;7R");
            }
        return true;
    }

    bool answers_;
    pid_t pid_ = -1;
    int master_ = -1;
    size_t consumed_ = 0;
};

// The child's mark of what a look for a key found.
void markLook(host::TerminalFrontEnd& frontEnd, host::Keyboard& keyboard, const char* name) {
    frontEnd.collectKeys(keyboard, false);
    std::string mark =
        std::string("<") + name + ":" + (keyboard.waiting() ? std::to_string(keyboard.take()) : "none") + ">";
    while (keyboard.waiting()) keyboard.take();
    [[maybe_unused]] const ssize_t written = write(STDOUT_FILENO, mark.data(), mark.size());
}

// Start, two plays, the end: what the cursor query costs.
void twoPlays(host::TerminalFrontEnd& frontEnd, host::Keyboard& keyboard) {
    frontEnd.tick();
    frontEnd.collectKeys(keyboard, false);
    for (int play = 0; play < 2; ++play) {
        frontEnd.stepAside();
        frontEnd.comeBack();
    }
    frontEnd.finish();
}

TEST(TerminalFrontEnd, ATerminalThatNeverAnswersIsAskedOnce) {
    PtyRun run(false, twoPlays);
    ASSERT_TRUE(run.finished());
    EXPECT_EQ(run.count(PtyRun::query), 1) << "a terminal that did not answer is not asked again";
    // The scroll region is still reset at the start and after each play, the cursor kept
    // where it was by the terminal itself.
    EXPECT_EQ(run.count("\0337\033[r\0338"), 3);
}

// Without an alternate screen the normal one is drawn over: its cursor does not count.
TEST(TerminalFrontEnd, ATerminalWithoutAnAlternateScreenIsNotAsked) {
    PtyRun run(true, twoPlays, false);
    ASSERT_TRUE(run.finished());
    EXPECT_EQ(run.count(PtyRun::query), 0);
    EXPECT_EQ(run.count("\x1B[?6l\x1B[r"), 3) << "the region still reset at the start and after each play";
}

TEST(TerminalFrontEnd, ATerminalThatAnswersIsAskedOnlyWhereTheAnswerCounts) {
    PtyRun run(true, twoPlays);
    ASSERT_TRUE(run.finished());
    // At the start and after each play, where a player may have moved the cursor and set a
    // region; not before a play or at the end, where the screens are as they were taken.
    EXPECT_EQ(run.count(PtyRun::query), 3);
    EXPECT_EQ(run.count("\x1B[5;7H"), 3) << "the cursor put back where the terminal said it was";
}

// A key that comes before the answer is the program's, and a read that waits gets it.
TEST(TerminalFrontEnd, AKeyBeforeTheCursorsPlaceIsRead) {
    PtyRun run(true, [](host::TerminalFrontEnd& frontEnd, host::Keyboard& keyboard) {
        frontEnd.tick();
        frontEnd.collectKeys(keyboard, true);
        const std::string mark = "<read:" + std::to_string(keyboard.take()) + ">";
        [[maybe_unused]] const ssize_t written = write(STDOUT_FILENO, mark.data(), mark.size());
        frontEnd.finish();
    });
    run.typedBeforeAnswer.assign(1, 'k');  // not = "k", on which GCC 12 at -O3 warns falsely
    EXPECT_TRUE(run.waitFor("<read:107>"));
    ASSERT_TRUE(run.finished());
}

// A terminal that answers after the wait (a slow link, a loaded machine): the report that
// comes late is not a key (it would be F3), and the key typed after it is the one read.
TEST(TerminalFrontEnd, ALateCursorReportIsNotReadAsAKey) {
    PtyRun run(false, [](host::TerminalFrontEnd& frontEnd, host::Keyboard& keyboard) {
        frontEnd.tick();
        frontEnd.collectKeys(keyboard, false);
        [[maybe_unused]] ssize_t written = write(STDOUT_FILENO, "<asked>", 7);
        frontEnd.collectKeys(keyboard, true);
        std::string mark = "<read:" + std::to_string(keyboard.take()) + ">";
        written = write(STDOUT_FILENO, mark.data(), mark.size());
        frontEnd.finish();
    });
    ASSERT_TRUE(run.waitFor("<asked>"));
    run.type("\x1B[5;7R");
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    run.type("k");
    EXPECT_TRUE(run.waitFor("<read:107>")) << run.output;
    ASSERT_TRUE(run.finished());
}

// Random play's key test after a player ended on Esc: a person's second Esc, typed 0.15 s or
// 0.3 s later, is found waiting. The grace is for the first look only, and a read ends it
// (a play from the list then adds no wait): a key typed 0.15 s after those is not waited for.
TEST(TerminalFrontEnd, TheFirstLookAfterAPlayWaitsForAPersonsKey) {
    for (const int gapMilliseconds : {150, 300}) {
        PtyRun run(true, [](host::TerminalFrontEnd& frontEnd, host::Keyboard& keyboard) {
            frontEnd.tick();
            frontEnd.collectKeys(keyboard, false);
            frontEnd.stepAside();
            [[maybe_unused]] ssize_t written = write(STDOUT_FILENO, "<played>", 8);
            frontEnd.comeBack();
            markLook(frontEnd, keyboard, "first");
            markLook(frontEnd, keyboard, "second");
            frontEnd.stepAside();
            frontEnd.comeBack();
            frontEnd.collectKeys(keyboard, true);
            while (keyboard.waiting()) keyboard.take();
            written = write(STDOUT_FILENO, "<read>", 6);
            markLook(frontEnd, keyboard, "after a read");
            frontEnd.finish();
        });
        const auto pause = [&] { std::this_thread::sleep_for(std::chrono::milliseconds(gapMilliseconds)); };
        ASSERT_TRUE(run.waitFor("<played>"));
        pause();
        run.type("\x1B");
        EXPECT_TRUE(run.waitFor("<first:27>")) << gapMilliseconds << " ms";
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        run.type("x");
        EXPECT_TRUE(run.waitFor("<second:none>")) << gapMilliseconds << " ms";
        // The x is what the read takes: a further key could come after it, and wait.
        EXPECT_TRUE(run.waitFor("<read>"));
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        run.type("\x1B");
        EXPECT_TRUE(run.waitFor("<after a read:none>")) << gapMilliseconds << " ms";
        ASSERT_TRUE(run.finished());
    }
}

// The requests to take a size (CSI 8 ; rows ; columns t) in the output.
int growRequests(const std::string& output) {
    const std::regex request("\x1B\\[8;[0-9]+;[0-9]+t");
    return static_cast<int>(
        std::distance(std::sregex_iterator(output.begin(), output.end(), request), std::sregex_iterator()));
}

// A terminal smaller than 80x25 is asked once to grow (xterm's window operation), and keeps
// the notice until it does; one large enough is not asked.
TEST(TerminalFrontEnd, ASmallTerminalIsAskedToGrow) {
    const struct {
        unsigned short columns, rows;
        std::string request;  // "" for none
    } cases[] = {
        {80, 24, "\x1B[8;25;80t"},
        {79, 40, "\x1B[8;40;80t"},
        {80, 25, ""},
        {132, 43, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.columns) + "x" + std::to_string(c.rows));
        PtyRun run(
            true,
            [](host::TerminalFrontEnd& frontEnd, host::Keyboard& keyboard) {
                frontEnd.tick();
                frontEnd.collectKeys(keyboard, false);
                frontEnd.collectKeys(keyboard, false);
                markLook(frontEnd, keyboard, "shown");
                // Keys typed while the notice is up are dropped; the first after it counts.
                frontEnd.collectKeys(keyboard, true);
                markLook(frontEnd, keyboard, "typed");
                frontEnd.finish();
            },
            true, c.columns, c.rows);
        ASSERT_TRUE(run.waitFor("<shown:none>"));
        EXPECT_EQ(growRequests(run.output), c.request.empty() ? 0 : 1);
        if (!c.request.empty()) {
            EXPECT_EQ(run.count(c.request), 1);
            EXPECT_EQ(run.count("Please enlarge it."), 1);
            run.resize(c.columns < 80 ? 80 : c.columns, c.rows < 25 ? 25 : c.rows);
            run.type("x");
            ASSERT_TRUE(run.waitFor("\x1B[0m\x1B[2J")) << "painted at the new size";
        }
        run.type("y");
        ASSERT_TRUE(run.waitFor("<typed:"));
        EXPECT_TRUE(run.finished());
        // The x that woke the repaint counts when the new size was seen before it was read;
        // either way a key after the notice is taken.
        const std::string typed = run.output.substr(run.output.rfind("<typed:"), 11);
        if (c.request.empty())
            EXPECT_EQ(typed, "<typed:121>");
        else
            EXPECT_TRUE(typed == "<typed:121>" || typed == "<typed:120>") << typed;
        EXPECT_EQ(growRequests(run.output), c.request.empty() ? 0 : 1) << "asked once only";
        EXPECT_EQ(run.count("Please enlarge it."), c.request.empty() ? 0 : 1);
    }
}

// Keys typed while the program works without asking for them (the disc request's settle
// wait), a person's gap apart: Esc then q are two keys, not Alt+Q, nor Esc then Enter one.
TEST(TerminalFrontEnd, KeysTypedApartWhileTheProgramWorksStayApart) {
    const struct {
        const char* second;
        const char* keys;
    } cases[] = {{"q", "<keys:27,113>"}, {"\r", "<keys:27,13>"}};
    for (const auto& c : cases) {
        int done[2];
        ASSERT_EQ(pipe(done), 0);
        PtyRun run(true, [&done](host::TerminalFrontEnd& frontEnd, host::Keyboard& keyboard) {
            frontEnd.tick();
            frontEnd.collectKeys(keyboard, false);
            [[maybe_unused]] ssize_t written = write(STDOUT_FILENO, "<working>", 9);
            pollfd told = {done[0], POLLIN, 0};
            while (poll(&told, 1, 10) == 0) frontEnd.tick();
            frontEnd.collectKeys(keyboard, true);
            std::string mark = "<keys:";
            for (bool first = true; keyboard.waiting(); first = false)
                mark += (first ? "" : ",") + std::to_string(keyboard.take());
            mark += ">";
            written = write(STDOUT_FILENO, mark.data(), mark.size());
            frontEnd.finish();
        });
        ASSERT_TRUE(run.waitFor("<working>"));
        run.type("\x1B");
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        run.type(c.second);
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        [[maybe_unused]] const ssize_t written = write(done[1], "x", 1);
        const bool seen = run.waitFor(c.keys);
        close(done[0]);
        close(done[1]);
        // Keys lost wait for ever: the run is then ended by force.
        if (!seen) {
            ADD_FAILURE() << "not " << c.keys << " in " << run.output.substr(run.output.rfind("<working>"));
            continue;
        }
        EXPECT_TRUE(run.finished());
    }
}

}  // namespace
