// The program given disc images: a bad one is refused at start with one line and exit code
// 2; a signal during a play leaves no copy behind.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/disc_images.h"
#include "tests/support/spawned_program.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using testing_support::contentOf;
using testing_support::ImageKind;
using testing_support::TempFolder;

// Starts the program with the arguments, stderr into a file, in a process group of its own
// (so that the test can end whatever it left running), XDG_RUNTIME_DIR set as given.
pid_t start(std::vector<std::string> arguments, const fs::path& errors, const fs::path& runtime) {
    arguments.insert(arguments.begin(), QUORVISTA_PROGRAM);
    return testing_support::startProgram(
        {arguments, {{"XDG_RUNTIME_DIR", runtime.string()}}, "/dev/null", errors, /*ownProcessGroup=*/true});
}

int waitForEnd(pid_t run) {
    const int status = testing_support::waitStatus(run);
    kill(-run, SIGKILL);  // anything of the run still about
    return status;
}

// Writes a little-endian and big-endian 32-bit value (the both-byte-orders form).
void patchBothOrders(std::string& image, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) {
        image[at + i] = static_cast<char>(value >> (8 * i));
        image[at + 7 - i] = static_cast<char>(value >> (8 * i));
    }
}

constexpr size_t rootRecord = 16 * 2048 + 156;

class ImagePrograms : public ::testing::Test {
protected:
    ImagePrograms() {
        program.write("VORLANDA.DAT", testing_support::catalogueLine("ZOLVIK\\AERODROM.MOD", "Aerodrome"));
        program.write("VORLANDA.CFG", "PLAYER.SH\r\n-q\r\n");
        disc.write("MODULES/AUTHORS.A-F/ZOLVIK/AERODROM.MOD", std::string(9000, 'm'));
    }

    fs::path goodImage(const std::string& name, ImageKind kind = ImageKind::rockRidge) {
        return testing_support::makeImage(disc.path(), work.path() / name, kind);
    }

    TempFolder program, disc, work, runtime;
};

TEST_F(ImagePrograms, BadImagesAreRefusedAtStartWithOneLine) {
    const std::string good = contentOf(goodImage("good.iso"));
    std::string pastTheEnd = good;
    patchBothOrders(pastTheEnd, rootRecord + 2, 4000000);
    std::string hugeRoot = good;
    patchBothOrders(hugeRoot, rootRecord + 10, 0xFFFFF000u);
    goodImage("raw.iso", ImageKind::rawCueSheet);  // raw.bin, which cue sheets below name
    const fs::path fifo = work.path() / "pipe.iso";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);

    const struct {
        const char* what;
        std::string file;  // written under work/, or an existing path when contents is empty
        std::string contents;
        std::string message;
    } cases[] = {
        {"not an image", "notes.iso", "just some notes\n", "not a disc image or cue sheet: "},
        {"a few bytes", "short.iso", std::string(100, '\0'), "not a disc image or cue sheet: "},
        {"truncated", "truncated.iso", good.substr(0, 17 * 2048), "a folder record points past the end of the image: "},
        {"root record past the end", "past.iso", pastTheEnd, "a folder record points past the end of the image: "},
        {"root record of 4 GB", "huge.iso", hugeRoot, "a folder record points past the end of the image: "},
        {"cue sheet naming a missing .bin", "lost.cue",
         "FILE \"gone.bin\" BINARY\n TRACK 01 MODE1/2352\n INDEX 01 00:00:00\n",
         "the cue sheet " + (work.path() / "lost.cue").string() + " names a file that cannot be read: "},
        {"cue sheet of audio only", "audio.cue", "FILE \"raw.bin\" BINARY\n TRACK 01 AUDIO\n INDEX 01 00:00:00\n",
         "the cue sheet names no MODE1 data track at the start of a file: "},
        {"cue sheet over a file with no volume", "novolume.cue",
         "FILE \"lost.cue\" BINARY\n TRACK 01 MODE1/2048\n INDEX 01 00:00:00\n",
         "no ISO 9660 volume in the data track of "},
        {"a pipe", fifo.string(), "", "cannot read "},
        {"nothing there", (work.path() / "none.iso").string(), "", "no such folder or disc image: "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::path file = c.file;
        if (!c.contents.empty()) {
            file = work.path() / c.file;
            std::ofstream(file, std::ios::binary) << c.contents;
        }
        const fs::path errors = work.path() / "errors.txt";
        const pid_t run = start({"--ui", "headless", "--keys", "\\e", "--cdrom",
                                 "D=" + program.path().string() + "," + file.string(), program.path().string()},
                                errors, runtime.path());
        ASSERT_GT(run, 0);
        const int status = waitForEnd(run);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
        const std::string said = contentOf(errors);
        EXPECT_EQ(said.rfind("quorvista: " + c.message, 0), 0u) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_TRUE(fs::is_empty(runtime.path()));
    }
}

// SIGTERM and SIGHUP end the run once the player has gone; a crash signal ends it at once.
// Either way the copy and its folder go.
TEST_F(ImagePrograms, ASignalDuringAPlayLeavesNoCopy) {
    // The player says where its module is, then plays until it is ended.
    const fs::path marker = work.path() / "playing.txt";
    program.write("PLAYER.SH", "#!/bin/sh\necho \"$2\" > " + marker.string() + ".new\nmv " + marker.string() + ".new " +
                                   marker.string() + "\nexec sleep 60\n");
    fs::permissions(program.path() / "PLAYER.SH", fs::perms::owner_all);
    const fs::path image = goodImage("disc.iso");
    for (int signalNumber : {SIGTERM, SIGHUP, SIGSEGV}) {
        SCOPED_TRACE(strsignal(signalNumber));
        fs::remove(marker);
        const pid_t run = start({"--ui", "headless", "--keys", "\\rAERODROM\\r\\r", "--cdrom", "D=" + image.string(),
                                 program.path().string()},
                                work.path() / "errors.txt", runtime.path());
        ASSERT_GT(run, 0);
        while (!fs::exists(marker)) {
            if (waitpid(run, nullptr, WNOHANG) == run) FAIL() << "ended before the player ran";
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        std::string copy = contentOf(marker);
        copy.pop_back();
        EXPECT_EQ(fs::path(copy).parent_path().parent_path(), runtime.path());
        EXPECT_EQ(fs::file_size(copy), 9000u);
        kill(run, signalNumber);
        const int status = waitForEnd(run);
        if (signalNumber != SIGSEGV) {
            EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signalNumber) << status;
        }
        EXPECT_FALSE(fs::exists(copy));
        EXPECT_TRUE(fs::is_empty(runtime.path())) << "the private folder is gone";
    }
}

}  // namespace
