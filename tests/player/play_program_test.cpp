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
#include <cstring>
#include <map>
#include <thread>

#include "linux_program/demo_collection/demo_collection.h"
#include "tests/player/module_fixture.h"
#include "tests/support/spawned_program.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using testing_support::contentOf;

// What a run left behind. exitCode stays -1 when the player could not be started or was killed at
// the limit. A player that died of a signal gives 128 plus its number, so 139 for SIGSEGV, which
// is none of the codes the tests expect.
struct Ran {
    int exitCode = -1;
    std::string out, err;
    double seconds = 0;
};

// Runs the player with standard input from /dev/null and its output in files; a run that
// has not ended within the limit is killed and fails the test.
Ran runPlayer(std::vector<std::string> arguments, const std::map<std::string, std::string>& variables = {}) {
    testing_support::TempFolder folder;
    const fs::path out = folder.path() / "out", err = folder.path() / "err";
    const auto start = std::chrono::steady_clock::now();
    arguments.insert(arguments.begin(), QUORVISTA_PLAY);
    const pid_t child = testing_support::startProgram({arguments, variables, out, err});
    if (child < 0) {
        ADD_FAILURE() << "the player could not be started";
        return {};
    }
    Ran ran;
    int status = 0;
    // With WNOHANG waitpid gives 0 while the player runs; 600 looks 100 ms apart make the minute.
    // The end is noticed up to about 100 ms late, so seconds may be that much too long, which
    // matters to a test that sets an upper bound on it.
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

// Counts newline characters, so a message that does not end its line gives 0, not 1.
size_t lineCount(const std::string& text) { return static_cast<size_t>(std::count(text.begin(), text.end(), '\n')); }

// Goes from the last byte to the first, moving what it has up by 8 bits each time: 80 BB 00 00
// becomes 0xBB80, 48000. The string must hold size bytes from at on, and more than 4 would not fit
// the result.
uint32_t littleEndian(const std::string& bytes, size_t at, int size) {
    uint32_t value = 0;
    for (int i = size - 1; i >= 0; --i)
        value = (value << 8) | static_cast<unsigned char>(bytes[at + static_cast<size_t>(i)]);
    return value;
}

// A demo module made to play at one tick a row: 64 rows, 1.28 seconds.
std::string quickModule(const std::string& title) {
    // Byte 1084 + 12 starts the cell of channel 4 in row 0, behind three cells of 4 bytes. Effect
    // F with parameter 1 sets one tick a row; at the usual tempo of 125 a tick is 20 ms, so 64
    // rows take 1.28 s. Byte 2 is replaced whole, so the low half of the sample number goes too,
    // unlike in setEffect.
    std::string module = demo::makeModule({"A", "B", title}, demo::standardSeed);
    module[1084 + 12 + 2] = 0x0F;
    module[1084 + 12 + 3] = 1;
    return module;
}

// Takes each path twice, to play and to render, as both ways must end with the same exit code and
// a single line of error.
TEST(PlayProgram, WhatIsNotAModuleGetsOneLineAndExitCodeOne) {
    testing_support::TempFolder folder;
    const fs::path text = folder.write("notes.mod", "These are not the modules you are looking for.\n");
    const fs::path empty = folder.write("empty.mod", "");
    const fs::path cut = folder.write("cut.mod", demo::makeModule({"A", "B", "T"}, demo::standardSeed).substr(0, 600));
    const fs::path fifo = folder.path() / "fifo.mod";
    // Opening a FIFO for reading normally waits for a writer, and none comes here: a player that
    // opened it plainly would hang until runPlayer's limit.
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
    // The renders in the loop share this one path, so a single look at the end covers them.
    EXPECT_FALSE(fs::exists(folder.path() / "out.wav")) << "no file written for what cannot be decoded";
}

TEST(PlayProgram, WrongArgumentsGetTheUsageAndExitCodeTwo) {
    // None of these needs a module to exist: one that cannot be read gives 1, so 2 shows that the
    // arguments were refused first. In the eighth case --repeat takes a.mod for its number; in the
    // last, -1 is refused for being joined with --render.
    const std::vector<std::vector<std::string>> cases = {{},
                                                         {"--render", "x.wav"},
                                                         {"--loud", "a.mod"},
                                                         {"a.mod", "b.mod"},
                                                         {"--subsong", "0", "a.mod"},
                                                         {"--subsong=two", "a.mod"},
                                                         {"--repeat", "-2", "a.mod"},
                                                         {"--repeat", "a.mod"},
                                                         {"--render", "x.wav", "--repeat", "-1", "a.mod"}};
    // The last case alone has five arguments, and that size picks the message looked for: another
    // case of five would be held to the same message.
    for (const auto& arguments : cases) {
        const Ran ran = runPlayer(arguments);
        EXPECT_EQ(ran.exitCode, 2) << testing::PrintToString(arguments);
        // A render for ever is refused in a line of its own.
        EXPECT_NE(ran.err.find(arguments.size() == 5 ? "--repeat -1 plays it for ever" : "usage:"), std::string::npos)
            << ran.err;
    }
}

// Checks the header against the file's own length and then the sound itself, so that neither a
// wrong size nor a silent render passes.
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
    // A frame is two channels of 2 bytes, so 192000 bytes are one second.
    EXPECT_NEAR(dataBytes / 4 / 48000.0, demo::moduleSeconds, 0.2);
    int peak = 0;
    // The cast brings back the sign: FF FF reads as 65535 and becomes -1. The peak is out of about
    // 32767, so 1000 asks for sound, not for loudness.
    for (size_t at = 44; at + 1 < bytes.size(); at += 2)
        peak = std::max(peak, std::abs(static_cast<int16_t>(littleEndian(bytes, at, 2))));
    EXPECT_GT(peak, 1000) << "heard";

    const Ran unwritable = runPlayer({"--render", (folder.path() / "no" / "such" / "x.wav").string(), module.string()});
    EXPECT_EQ(unwritable.exitCode, 1);
    EXPECT_EQ(lineCount(unwritable.err), 1u) << unwritable.err;
}

// What a render holds: every subsong in turn unless one is chosen, and the repeats asked for.
TEST(PlayProgram, RenderTakesTheSubsongAndTheRepeats) {
    testing_support::TempFolder folder;
    const std::string demoModule = demo::makeModule({"ZOLVIK", "AERODROM", "Aerodrome"}, demo::standardSeed);
    const fs::path module = folder.write("TWO.MOD", player_test::moduleOfTwoSubsongs(demoModule));
    const struct {
        std::vector<std::string> options;
        // Subsong 1 plays patterns 0, 0 and 2 and subsong 2 plays pattern 1, so 3 + 1 = 4 without
        // options. Repeats come on top of the first time through: --repeat 1 turns 4 into 8, and
        // subsong 2 with --repeat=2 is 1 + 2 = 3. The cases use both spellings of an option, with
        // a space and with =.
        double plays;  // of the demo module's length
    } cases[] = {{{}, 4},
                 {{"--subsong", "1"}, 3},
                 {{"--subsong=2"}, 1},
                 {{"--repeat", "1"}, 8},
                 {{"--subsong", "2", "--repeat=2"}, 3}};
    for (const auto& c : cases) {
        std::vector<std::string> arguments = {"--render", (folder.path() / "out.wav").string()};
        arguments.insert(arguments.end(), c.options.begin(), c.options.end());
        arguments.push_back(module.string());
        const Ran ran = runPlayer(arguments);
        ASSERT_EQ(ran.exitCode, 0) << ran.err;
        const std::string bytes = contentOf(folder.path() / "out.wav");
        ASSERT_GE(bytes.size(), 44u);
        EXPECT_NEAR(littleEndian(bytes, 40, 4) / 4 / 48000.0, c.plays * demo::moduleSeconds, 0.5)
            << testing::PrintToString(c.options);
    }
    // 3 is a well-formed number, and only the module itself tells that it is too high; it still
    // counts as a wrong argument, exit code 2.
    const Ran beyond = runPlayer({"--subsong", "3", module.string()});
    EXPECT_EQ(beyond.exitCode, 2);
    EXPECT_NE(beyond.err.find("has 2 subsongs, not 3"), std::string::npos) << beyond.err;
}

// A pipe or a FIFO cannot seek back to the header: the sizes are written first, and the
// WAV is the file's, byte for byte in its header and its length.
TEST(PlayProgram, RenderToAPipeOrAFifoWritesTheSizesFirst) {
    testing_support::TempFolder folder;
    const fs::path module =
        folder.write("AERODROM.MOD", demo::makeModule({"ZOLVIK", "AERODROM", "Aerodrome"}, demo::standardSeed));
    const fs::path file = folder.path() / "file.wav", piped = folder.path() / "piped.wav",
                   fifo = folder.path() / "fifo.wav", fromFifo = folder.path() / "from-fifo.wav";
    ASSERT_EQ(runPlayer({"--render", file.string(), module.string()}).exitCode, 0);
    // With pipefail the pipeline fails when the player does; otherwise its status would be that of
    // cat. Plain sh need not know the option, hence bash. The paths stand in single quotes inside
    // the double quotes of the -c argument, so they may hold neither kind.
    const std::string command = "set -o pipefail; '" + std::string(QUORVISTA_PLAY) + "' --render - '" +
                                module.string() + "' | cat > '" + piped.string() + "'";
    const Ran throughPipe = runPlayer({"--render", "-", module.string()});  // standard output: a file here
    EXPECT_EQ(throughPipe.exitCode, 0) << throughPipe.err;
    ASSERT_EQ(std::system(("bash -c \"" + command + "\"").c_str()), 0);
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    // Opening a FIFO for writing normally waits until someone opens it for reading, so the reader
    // starts first, in a child of its own. The shell gets the paths as $0 and $1, which spares
    // quoting them into the command.
    const pid_t reader = fork();
    if (reader == 0) {
        execl("/bin/sh", "sh", "-c", "cat \"$0\" > \"$1\"", fifo.c_str(), fromFifo.c_str(),
              static_cast<char*>(nullptr));
        // Reached when execl fails: leaves at once, so that the child does not go on running the
        // tests.
        _exit(127);
    }
    const Ran toFifo = runPlayer({"--render", fifo.string(), module.string()});
    int status = 0;
    // The player's end does not mean that cat has written everything, so cat is waited for before
    // its file is read.
    waitpid(reader, &status, 0);
    EXPECT_EQ(toFifo.exitCode, 0) << toFifo.err;
    EXPECT_EQ(toFifo.err, "");

    const std::string whole = contentOf(file);
    ASSERT_GT(whole.size(), 44u);
    for (const std::string& streamed : {throughPipe.out, contentOf(piped), contentOf(fromFifo)}) {
        EXPECT_EQ(streamed.size(), whole.size());
        EXPECT_EQ(streamed.substr(0, 44), whole.substr(0, 44)) << "the same header, sizes and all";
        EXPECT_EQ(littleEndian(streamed, 40, 4), streamed.size() - 44);
    }
}

TEST(PlayProgram, HelpListsTheKeysAndVersionSaysWhichItIs) {
    const Ran help = runPlayer({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    for (const char* text : {"usage:", "--render - [--subsong N] [--repeat N] MODULE", "--version", "--subsong N",
                             "--repeat N", "Esc, q", "Space", "Left, Right", "+, -", "1 to 9, 0", "PgUp, PgDn", "<, >",
                             "alone", "loop", "texts", "SDL_AUDIODRIVER"})
        EXPECT_NE(help.out.find(text), std::string::npos) << text << " in " << help.out;
    const Ran version = runPlayer({"--version"});
    EXPECT_EQ(version.exitCode, 0);
    EXPECT_EQ(version.out.rfind("quorvista-play ", 0), 0u) << version.out;
    EXPECT_EQ(lineCount(version.out), 1u);
}

// A stop (SIGSTOP, or Ctrl-Z) is not played time: without a device the module plays on in
// silence from where it was, for the time it had left.
TEST(PlayProgram, TimeStoppedIsNotPlayed) {
    testing_support::TempFolder folder;
    const fs::path module = folder.write("QUICK.MOD", quickModule("Quick"));
    const fs::path out = folder.path() / "out";
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = fork();
    if (child == 0) {
        const int input = open("/dev/null", O_RDONLY), output = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(input, 0);
        dup2(output, 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        execl(QUORVISTA_PLAY, QUORVISTA_PLAY, module.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    kill(child, SIGSTOP);
    std::this_thread::sleep_for(std::chrono::milliseconds(2000));
    kill(child, SIGCONT);
    const auto continued = std::chrono::steady_clock::now();
    int status = 0;
    waitpid(child, &status, 0);
    const auto end = std::chrono::steady_clock::now();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // About 0.4 s of the 1.28 s went by before the stop, so some 0.88 s are left, and with 0.15 s
    // of slack at least 0.73 s must pass. A player that counted the stop as played would end
    // almost at once here.
    EXPECT_GE(std::chrono::duration<double>(end - continued).count(), 1.28 - 0.4 - 0.15)
        << "after the stop it played what was left, not caught up at once";
    EXPECT_GE(std::chrono::duration<double>(end - start).count(), 1.28 + 2 - 0.15);
    EXPECT_NE(contentOf(out).find("0:01 / 0:01"), std::string::npos);
}

// SDL's dummy driver plays nothing: the player says so in one line and plays the module
// through in real time all the same.
TEST(PlayProgram, WithoutADeviceItSaysSoOnceAndGoesOnInRealTime) {
    testing_support::TempFolder folder;
    const fs::path module = folder.write("QUICK.MOD", quickModule("Quick\x1b]0;pwned\x07"));
    // SDL opens dummy and throws the sound away, while a driver it does not know fails to open at
    // all; the player must treat the two alike.
    for (const std::string driver : {"dummy", "no-such-driver"}) {
        const Ran ran = runPlayer({module.string()}, {{"SDL_AUDIODRIVER", driver}});
        EXPECT_EQ(ran.exitCode, 0) << driver << ": " << ran.err;
        EXPECT_EQ(ran.err, "") << driver;
        size_t notices = 0, at = 0;
        while ((at = ran.out.find("No audio device", at)) != std::string::npos) ++notices, ++at;
        EXPECT_EQ(notices, 1u) << driver << ": " << ran.out;
        const size_t notice = ran.out.find("No audio device");
        EXPECT_NE(ran.out.find('\n', notice), std::string::npos);
        // The ESC and the BEL in the title come out as one ? each; the rest of it stays.
        EXPECT_NE(ran.out.find("Title:   Quick?]0;pwned?"), std::string::npos) << ran.out;
        // This can be asked of the whole output because it goes to a file; in a terminal the
        // player moves the cursor with such sequences.
        EXPECT_EQ(ran.out.find('\x1b'), std::string::npos) << "an escape sequence reached the terminal";
        EXPECT_NE(ran.out.find("0:01 / 0:01"), std::string::npos) << "played to its end: " << ran.out;
        EXPECT_GE(ran.seconds, 1.2) << driver << ": played in real time, not at once";
    }
}

// Through a device: SDL's disk driver takes the sound in real time and writes it to a file,
// in the float stereo frames the player hands SDL.
TEST(PlayProgram, ThroughADeviceTheWholeModuleIsPlayed) {
    testing_support::TempFolder folder;
    const fs::path module = folder.write("QUICK.MOD", quickModule("Quick"));
    const fs::path sound = folder.path() / "sound.raw";
    const Ran ran = runPlayer({module.string()}, {{"SDL_AUDIODRIVER", "disk"}, {"SDL_DISKAUDIOFILE", sound.string()}});
    EXPECT_EQ(ran.exitCode, 0) << ran.err;
    EXPECT_EQ(ran.err, "");
    EXPECT_EQ(ran.out.find("No audio device"), std::string::npos) << ran.out;
    EXPECT_NE(ran.out.find("0:01 / 0:01"), std::string::npos) << ran.out;
    EXPECT_GE(ran.seconds, 1.2) << "played in real time";
    const std::string bytes = contentOf(sound);
    // A frame is two 4-byte floats, 8 bytes. At 50 ticks a second and a tick a row the module is
    // 64 / 50 = 1.28 s, so between 1.08 and 2.28 s of sound pass the checks that follow.
    const double seconds = static_cast<double>(bytes.size()) / 8 / 48000;
    EXPECT_GE(seconds, 64 / 50.0 - 0.2) << "the whole module reached the device";
    EXPECT_LT(seconds, 64 / 50.0 + 1.0) << "and no more than it";
    float peak = 0;
    for (size_t at = 0; at + 3 < bytes.size(); at += 4) {
        float sample = 0;
        // The bytes of a string need not be aligned for a float, so the sample is copied out
        // rather than read through a cast pointer.
        std::memcpy(&sample, bytes.data() + at, sizeof sample);
        peak = std::max(peak, std::abs(sample));
    }
    // Full scale is 1.0, so 0.03 is quiet but not silence.
    EXPECT_GT(peak, 0.03f) << "heard";
    EXPECT_LE(peak, 1.0f);
}

// The next search starts one character after a match, so overlapping matches would count as well.
// The cursor sequences counted with it include their ESC, so \x1b[7A is not found inside \x1b[17A.
size_t occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
    return count;
}

// The player in a terminal of its own (a pty of the size), fed the keys at their times;
// everything it wrote, and how it ended.
struct InATerminal {
    std::string shown;
    // Kept as waitpid leaves it, to be taken apart with WIFEXITED and WEXITSTATUS, unlike exitCode
    // in Ran.
    int status = -1;
    double seconds = 0;
};

// One loop both types and reads, so that the player's output is taken in while keys are still to
// come. Times are seconds from the start, not from the key before, and must be in rising order:
// the loop looks at the next key alone, so a late one holds back those listed behind it.
InATerminal runInATerminal(const std::vector<std::string>& arguments, int width, int height,
                           const std::vector<std::pair<double, std::string>>& keys = {}) {
    winsize size = {};
    size.ws_col = static_cast<unsigned short>(width);
    size.ws_row = static_cast<unsigned short>(height);
    int terminal = -1;
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = forkpty(&terminal, nullptr, nullptr, &size);
    if (child == 0) {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        std::vector<char*> argv = {const_cast<char*>(QUORVISTA_PLAY)};
        for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    InATerminal ran;
    char block[4096];
    size_t next = 0;
    for (;;) {
        const double now = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        while (next < keys.size() && keys[next].first <= now) {
            const std::string& bytes = keys[next++].second;
            if (write(terminal, bytes.data(), bytes.size()) < 0) break;
        }
        pollfd output = {terminal, POLLIN, 0};
        // Waits at most 20 ms, so that a key goes out about on time even while the player writes
        // nothing.
        if (poll(&output, 1, 20) < 0 || now > 60) break;
        // A hang-up goes on to the read as well: what the player wrote last may still be waiting
        // there, and it is the failing read that then ends the loop.
        if ((output.revents & (POLLIN | POLLHUP)) == 0) continue;
        const ssize_t got = read(terminal, block, sizeof block);
        if (got <= 0) break;  // EIO once the player has ended
        ran.shown.append(block, static_cast<size_t>(got));
    }
    waitpid(child, &ran.status, 0);
    close(terminal);
    ran.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return ran;
}

// In a terminal of its own: the block (progress, where, three lines of keys, one row of four
// meters, the pattern's heading and 13 of its rows below a header of 8) is redrawn at most
// 25 times a second, and a line only when it changed.
TEST(PlayProgram, InATerminalItRedrawsOnlyWhatChangedAtMost25TimesASecond) {
    testing_support::TempFolder folder;
    const fs::path module = folder.write("QUICK.MOD", quickModule("Quick"));
    const InATerminal ran = runInATerminal({module.string()}, 100, 30);
    ASSERT_TRUE(WIFEXITED(ran.status) && WEXITSTATUS(ran.status) == 0) << ran.shown;
    const std::string& shown = ran.shown;
    // Counted upwards from below the block, the progress line is 20 up, the place in the module
    // 19, the keys 18 to 16, the meters 15, the heading 14 and the pattern's rows 13 to 1, of
    // which 7 is the middle one.
    const double seconds = ran.seconds;

    // Each redraw of a line goes up to it and back: 20 lines up for the progress line.
    const size_t progressRedraws = occurrences(shown, "\x1b[20A"), statusRedraws = occurrences(shown, "\x1b[19A"),
                 keyRedraws =
                     occurrences(shown, "\x1b[18A") + occurrences(shown, "\x1b[17A") + occurrences(shown, "\x1b[16A"),
                 meterRedraws = occurrences(shown, "\x1b[15A"), headingRedraws = occurrences(shown, "\x1b[14A"),
                 middleRowRedraws = occurrences(shown, "\x1b[7A");
    EXPECT_GE(progressRedraws, 5u) << "the progress line moved";
    EXPECT_GE(statusRedraws, 5u) << "the rows went by";
    EXPECT_GE(middleRowRedraws, 5u) << "the pattern scrolled";
    // The 1 leaves room for a redraw at the very start: a run of 1.4 s may hold 25 x 1.4 + 1 = 36
    // redraws of a line.
    for (const size_t redraws : {progressRedraws, statusRedraws, meterRedraws, middleRowRedraws})
        EXPECT_LE(static_cast<double>(redraws), seconds * 25 + 1) << "more than 25 redraws a second";
    EXPECT_EQ(keyRedraws, 0u) << "the keys lines never change, so they are never redrawn";
    EXPECT_EQ(headingRedraws, 0u) << "nor the pattern's heading";
    EXPECT_EQ(occurrences(shown, "Esc or q: back"), 1u);
    EXPECT_NE(shown.find(" >"), std::string::npos) << "the row playing is marked";
    EXPECT_NE(shown.find("\x1b[?25l"), std::string::npos) << "the cursor is hidden while it plays";
    EXPECT_NE(shown.rfind("\x1b[?25h"), std::string::npos) << "and shown again at the end";
    // The cursor has to come back after the last redraw, not merely at some time.
    EXPECT_GT(shown.rfind("\x1b[?25h"), shown.rfind("\x1b[20A"));
}

// The keys as a person types them, each a while after the one before: what each does to
// the screen, and that no arrow or page key ends the module (only q, at the end, does).
TEST(PlayProgram, KeysAtAPersonsPaceDoWhatTheySayAndOnlyEscOrQEnds) {
    testing_support::TempFolder folder;
    const std::string demoModule = demo::makeModule({"ZOLVIK", "AERODROM", "Aerodrome"}, demo::standardSeed);
    const fs::path module = folder.write("TWO.MOD", player_test::moduleOfTwoSubsongs(demoModule));
    // The keys are 0.3 s apart, so that no two run together into one sequence. The right arrow
    // comes in both forms a terminal may send, \x1b[C and \x1bOC.
    const std::vector<std::pair<double, std::string>> keys = {
        {0.5, "\x1b[C"}, {0.8, "\x1b[D"}, {1.1, "\x1bOC"}, {1.4, "-"},       {1.7, "-"},       {2.0, "+"},
        {2.3, "2"},      {2.6, "0"},      {2.9, "]"},      {3.2, "\x1b[6~"}, {3.5, "\x1b[5~"}, {3.8, "["},
        {4.1, "\x1b[A"}, {4.4, "\x1b[B"}, {4.7, "x"},      {5.0, "q"}};
    const InATerminal ran = runInATerminal({module.string()}, 100, 40, keys);
    ASSERT_TRUE(WIFEXITED(ran.status) && WEXITSTATUS(ran.status) == 0) << ran.shown;
    // An arrow's ESC taken for the Esc key would end the run at about 0.5 s, and without the q the
    // module would go on well past 7 s.
    EXPECT_GE(ran.seconds, 4.9) << "ended before the q";
    EXPECT_LT(ran.seconds, 7.0) << "the q ended it";
    const std::string& shown = ran.shown;
    EXPECT_NE(shown.find("Subsongs: 2"), std::string::npos);
    EXPECT_NE(shown.find("Volume -3 dB"), std::string::npos);
    EXPECT_NE(shown.find("Volume -6 dB"), std::string::npos);
    // The second search starts at the first -6 dB, so the -3 dB shown on the way down does not
    // count.
    EXPECT_NE(shown.find("Volume -3 dB", shown.find("Volume -6 dB")), std::string::npos) << "+ after - -";
    EXPECT_NE(shown.find("2 [   muted    ]"), std::string::npos) << "2 mutes channel 2";
    EXPECT_EQ(shown.find("1 [   muted    ]"), std::string::npos);
    EXPECT_NE(shown.find("2 off"), std::string::npos);
    EXPECT_NE(shown.find("Subsong 2/2"), std::string::npos) << "] goes to the second subsong";
    EXPECT_NE(shown.find("Pattern 01"), std::string::npos) << "which plays pattern 1";
    // The seeks: 5 s on from 0.5 s is row 45 or so; back, on again.
    EXPECT_NE(shown.find(" >4"), std::string::npos) << "5 s on from 0.5 s: row 45 or later";
    EXPECT_NE(shown.find("Order 00/03  Pattern 00  Row 4"), std::string::npos);
    // The player's own moves upwards carry a count, as in [20A, so a bare [A would be the arrow
    // key sent back to the screen.
    EXPECT_EQ(shown.find("[A"), std::string::npos) << "no key's sequence shown";
}

// An Esc with a second Esc or a letter right behind it is the Esc key, not the start of a
// key's sequence: it ends the module at once. (That the second is left waiting for the
// system is the tmux test's.)
TEST(PlayProgram, AnEscWithAnotherKeyRightBehindItEndsTheModule) {
    testing_support::TempFolder folder;
    const fs::path module = folder.write("QUICK.MOD", quickModule("Quick"));
    // Both characters go out in one write, so no gap tells the ESC from what follows it.
    for (const std::string& typed : {std::string("\x1b\x1b"), std::string("\x1bq")}) {
        const InATerminal ran = runInATerminal({module.string()}, 100, 30, {{0.4, typed}});
        ASSERT_TRUE(WIFEXITED(ran.status) && WEXITSTATUS(ran.status) == 0);
        EXPECT_LT(ran.seconds, 1.2) << "the Esc ended the module";
    }
}
// Three runs in a terminal: WAV data must not go to one, a long render into a file shows its
// progress there, and a quick one leaves it empty.
TEST(PlayProgram, RenderToStandardOutputRefusesATerminalAndShowsProgressForALongRender) {
    testing_support::TempFolder folder;
    const std::string demoModule = demo::makeModule({"ZOLVIK", "AERODROM", "Aerodrome"}, demo::standardSeed);
    const fs::path module = folder.write("AERODROM.MOD", demoModule);
    const InATerminal refused = runInATerminal({"--render", "-", module.string()}, 100, 30);
    EXPECT_TRUE(WIFEXITED(refused.status) && WEXITSTATUS(refused.status) == 1) << refused.shown;
    EXPECT_NE(refused.shown.find("will not write a WAV file to a terminal"), std::string::npos) << refused.shown;
    EXPECT_EQ(refused.shown.find("RIFF"), std::string::npos);

    // A long module (128 positions, about 16 minutes) into a file, with a terminal for the
    // rest: the progress line shows and is wiped at the end. A short one shows none.
    std::vector<int> orders(128, 0);
    // The one pattern lasts 7.68 s, and 128 times that is 983 s, the 16:23 looked for in the
    // progress line.
    const fs::path longModule = folder.write("LONG.MOD", player_test::moduleOfPatterns(demoModule, 1, orders));
    const InATerminal rendered =
        runInATerminal({"--render", (folder.path() / "long.wav").string(), longModule.string()}, 100, 30);
    EXPECT_TRUE(WIFEXITED(rendered.status) && WEXITSTATUS(rendered.status) == 0) << rendered.shown;
    // A fast machine may be done before there is progress to show, so the text is asked for only
    // when the run took more than a second.
    if (rendered.seconds > 1.0) {
        EXPECT_NE(rendered.shown.find("Rendering "), std::string::npos) << rendered.shown;
        EXPECT_NE(rendered.shown.find(" / 16:23"), std::string::npos) << rendered.shown;
    }
    // The wipe is four characters, \r, ESC, [ and K: back to the start of the line, then clear it.
    // The min keeps the subtraction from going below zero when fewer were shown; when nothing was,
    // both sides are empty.
    EXPECT_EQ(rendered.shown.substr(rendered.shown.size() - std::min<size_t>(rendered.shown.size(), 4)),
              std::string(rendered.shown.empty() ? "" : "\r\x1b[K"))
        << "the progress line wiped";
    const InATerminal quick =
        runInATerminal({"--render", (folder.path() / "quick.wav").string(), module.string()}, 100, 30);
    EXPECT_EQ(quick.shown, "") << "a quick render says nothing";
}

}  // namespace
