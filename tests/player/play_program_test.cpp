// quorvista-play run as the system runs it: a child process with the module as its argument.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "platform/host_program/demo_collection/demo_collection.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using testing_support::contentOf;

struct Ran {
    int exitCode = -1;
    std::string out, err;
    double seconds = 0;
};

// Runs the player with standard input from /dev/null and its output in files; a run that
// has not ended within the limit is killed and fails the test.
Ran runPlayer(const std::vector<std::string>& arguments, const std::vector<std::string>& environment = {}) {
    testing_support::TempFolder folder;
    const fs::path out = folder.path() / "out", err = folder.path() / "err";
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        const int input = open("/dev/null", O_RDONLY);
        const int output = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int errors = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(input, 0);
        dup2(output, 1);
        dup2(errors, 2);
        for (const std::string& variable : environment) putenv(const_cast<char*>(variable.c_str()));
        std::vector<char*> argv = {const_cast<char*>(QUORVISTA_PLAY)};
        for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    Ran ran;
    int status = 0;
    for (int waited = 0; waitpid(child, &status, WNOHANG) == 0; ++waited) {
        if (waited == 600) {
            kill(child, SIGKILL);
            waitpid(child, &status, 0);
            ADD_FAILURE() << "the player did not end within a minute";
            return ran;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    ran.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ran.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    ran.out = contentOf(out);
    ran.err = contentOf(err);
    return ran;
}

size_t lineCount(const std::string& text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')); }

uint32_t littleEndian(const std::string& bytes, size_t at, int size) {
    uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
    return value;
}

// A demo module made to play at one tick a row: 64 rows, 1.28 seconds.
std::string quickModule(const std::string& title) {
    std::string module = demo::makeModule({"A", "B", title}, demo::standardSeed);
    module[1084 + 12 + 2] = 0x0F;
    module[1084 + 12 + 3] = 1;
    return module;
}

TEST(PlayProgram, WhatIsNotAModuleGetsOneLineAndExitCodeOne) {
    testing_support::TempFolder folder;
    const fs::path text = folder.write("notes.mod", "These are not the modules you are looking for.\n");
    const fs::path empty = folder.write("empty.mod", "");
    const fs::path cut = folder.write("cut.mod", demo::makeModule({"A", "B", "T"}, demo::standardSeed).substr(0, 600));
    const fs::path fifo = folder.path() / "fifo.mod";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const fs::path named = folder.write("\x1b]0;pwned\x07.mod", "nothing");
    for (const fs::path& path : {text, empty, cut, fifo, named, folder.path(), folder.path() / "missing.mod"}) {
        const Ran ran = runPlayer({path.string()});
        EXPECT_EQ(ran.exitCode, 1) << path;
        EXPECT_EQ(ran.out, "") << path;
        EXPECT_EQ(lineCount(ran.err), 1u) << path << ": " << ran.err;
        EXPECT_EQ(ran.err.find('\x1b'), std::string::npos) << "an escape sequence from the path reached the terminal";
        const Ran rendered = runPlayer({"--render", (folder.path() / "out.wav").string(), path.string()});
        EXPECT_EQ(rendered.exitCode, 1) << path;
        EXPECT_EQ(lineCount(rendered.err), 1u) << path;
    }
    EXPECT_FALSE(fs::exists(folder.path() / "out.wav")) << "no file written for what cannot be decoded";
}

TEST(PlayProgram, WrongArgumentsGetTheUsageAndExitCodeTwo) {
    const std::vector<std::vector<std::string>> cases = {
        {}, {"--render", "x.wav"}, {"--loud", "a.mod"}, {"a.mod", "b.mod"}};
    for (const auto& arguments : cases) {
        const Ran ran = runPlayer(arguments);
        EXPECT_EQ(ran.exitCode, 2) << arguments.size();
        EXPECT_NE(ran.err.find("usage:"), std::string::npos);
    }
}

TEST(PlayProgram, RenderWritesTheWholeModuleAsWav) {
    testing_support::TempFolder folder;
    const fs::path module =
        folder.write("AERODROM.MOD", demo::makeModule({"ZOLVIK", "AERODROM", "Aerodrome"}, demo::standardSeed));
    const fs::path wav = folder.path() / "aerodrome.wav";
    const Ran ran = runPlayer({"--render", wav.string(), module.string()});
    ASSERT_EQ(ran.exitCode, 0) << ran.err;
    EXPECT_EQ(ran.out + ran.err, "");
    const std::string bytes = contentOf(wav);
    ASSERT_GE(bytes.size(), 44u);
    EXPECT_EQ(bytes.substr(0, 4), "RIFF");
    EXPECT_EQ(littleEndian(bytes, 4, 4), bytes.size() - 8);
    EXPECT_EQ(bytes.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(littleEndian(bytes, 20, 2), 1u) << "PCM";
    EXPECT_EQ(littleEndian(bytes, 22, 2), 2u) << "stereo";
    EXPECT_EQ(littleEndian(bytes, 24, 4), 48000u);
    EXPECT_EQ(littleEndian(bytes, 34, 2), 16u);
    EXPECT_EQ(bytes.substr(36, 4), "data");
    const uint32_t dataBytes = littleEndian(bytes, 40, 4);
    EXPECT_EQ(dataBytes, bytes.size() - 44);
    EXPECT_NEAR(dataBytes / 4 / 48000.0, demo::moduleSeconds, 0.2);
    int peak = 0;
    for (size_t at = 44; at + 1 < bytes.size(); at += 2)
        peak = std::max(peak, std::abs(static_cast<int16_t>(littleEndian(bytes, at, 2))));
    EXPECT_GT(peak, 1000) << "heard";

    const Ran unwritable = runPlayer({"--render", (folder.path() / "no" / "such" / "x.wav").string(), module.string()});
    EXPECT_EQ(unwritable.exitCode, 1);
    EXPECT_EQ(lineCount(unwritable.err), 1u) << unwritable.err;
}

// SDL's dummy driver plays nothing: the player says so in one line and plays the module
// through in real time all the same.
TEST(PlayProgram, WithoutADeviceItSaysSoOnceAndGoesOnInRealTime) {
    testing_support::TempFolder folder;
    const fs::path module = folder.write("QUICK.MOD", quickModule("Quick\x1b]0;pwned\x07"));
    for (const std::string driver : {"SDL_AUDIODRIVER=dummy", "SDL_AUDIODRIVER=no-such-driver"}) {
        const Ran ran = runPlayer({module.string()}, {driver});
        EXPECT_EQ(ran.exitCode, 0) << driver << ": " << ran.err;
        EXPECT_EQ(ran.err, "") << driver;
        size_t notices = 0, at = 0;
        while ((at = ran.out.find("No audio device", at)) != std::string::npos) ++notices, ++at;
        EXPECT_EQ(notices, 1u) << driver << ": " << ran.out;
        const size_t notice = ran.out.find("No audio device");
        EXPECT_NE(ran.out.find('\n', notice), std::string::npos);
        EXPECT_NE(ran.out.find("Title:   Quick?]0;pwned?"), std::string::npos) << ran.out;
        EXPECT_EQ(ran.out.find('\x1b'), std::string::npos) << "an escape sequence reached the terminal";
        EXPECT_NE(ran.out.find("0:01 / 0:01"), std::string::npos) << "played to its end: " << ran.out;
        EXPECT_GE(ran.seconds, 1.2) << driver << ": played in real time, not at once";
    }
}

// Through a device: SDL's disk driver takes the sound in real time and writes it to a file.
TEST(PlayProgram, ThroughADeviceTheWholeModuleIsPlayed) {
    testing_support::TempFolder folder;
    const fs::path module = folder.write("QUICK.MOD", quickModule("Quick"));
    const fs::path sound = folder.path() / "sound.raw";
    const std::string file = "SDL_DISKAUDIOFILE=" + sound.string();
    const Ran ran = runPlayer({module.string()}, {"SDL_AUDIODRIVER=disk", file});
    EXPECT_EQ(ran.exitCode, 0) << ran.err;
    EXPECT_EQ(ran.err, "");
    EXPECT_EQ(ran.out.find("No audio device"), std::string::npos) << ran.out;
    EXPECT_NE(ran.out.find("0:01 / 0:01"), std::string::npos) << ran.out;
    EXPECT_GE(ran.seconds, 1.2) << "played in real time";
    const std::string bytes = contentOf(sound);
    const double seconds = static_cast<double>(bytes.size()) / 4 / 48000;
    EXPECT_GE(seconds, 64 / 50.0 - 0.2) << "the whole module reached the device";
    int peak = 0;
    for (size_t at = 0; at + 1 < bytes.size(); at += 2)
        peak = std::max(peak, std::abs(static_cast<int16_t>(littleEndian(bytes, at, 2))));
    EXPECT_GT(peak, 1000) << "heard";
}

size_t occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// In a terminal of its own: the block (progress, keys, one row of four meters) is redrawn at
// most 25 times a second, and a line only when it changed.
TEST(PlayProgram, InATerminalItRedrawsOnlyWhatChangedAtMost25TimesASecond) {
    testing_support::TempFolder folder;
    const fs::path module = folder.write("QUICK.MOD", quickModule("Quick"));
    winsize size = {};
    size.ws_col = 100;
    size.ws_row = 30;
    int terminal = -1;
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = forkpty(&terminal, nullptr, nullptr, &size);
    ASSERT_GE(child, 0);
    if (child == 0) {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        execl(QUORVISTA_PLAY, QUORVISTA_PLAY, module.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    std::string shown;
    char block[4096];
    for (;;) {
        pollfd output = {terminal, POLLIN, 0};
        if (poll(&output, 1, 60000) <= 0) break;
        const ssize_t got = read(terminal, block, sizeof block);
        if (got <= 0) break;  // EIO once the player has ended
        shown.append(block, static_cast<size_t>(got));
    }
    int status = 0;
    waitpid(child, &status, 0);
    close(terminal);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << shown;

    // The block is three lines below the header; each redraw of a line goes up to it and back.
    const size_t progressRedraws = occurrences(shown, "\x1b[3A"), keyRedraws = occurrences(shown, "\x1b[2A"),
                 meterRedraws = occurrences(shown, "\x1b[1A");
    EXPECT_GE(progressRedraws, 5u) << "the progress line moved";
    EXPECT_LE(static_cast<double>(progressRedraws), seconds * 25 + 1) << "more than 25 redraws a second";
    EXPECT_LE(static_cast<double>(meterRedraws), seconds * 25 + 1);
    EXPECT_EQ(keyRedraws, 0u) << "the keys line never changes, so it is never redrawn";
    EXPECT_EQ(occurrences(shown, "Esc or q: back"), 1u);
    EXPECT_NE(shown.find("\x1b[?25l"), std::string::npos) << "the cursor is hidden while it plays";
    EXPECT_NE(shown.rfind("\x1b[?25h"), std::string::npos) << "and shown again at the end";
    EXPECT_GT(shown.rfind("\x1b[?25h"), shown.rfind("\x1b[3A"));
}

}  // namespace
