// A module played from a disc image, as the program does it: the player gets no descriptor of
// ours, the copy goes to the next place when one cannot take it, a copy that cannot be made
// anywhere is shown failing and no player starts, and the folders of runs that were killed
// outright are swept at the first copy (only those), not by a run that copies nothing.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/support/disc_images.h"
#include "tests/support/spawned_program.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using testing_support::contentOf;
using testing_support::TempFolder;

// Runs the program to its end, with the variables set (an empty value unsets one), behind the
// wrapper's words when given; returns its exit code, stderr in errors.
int run(std::vector<std::string> arguments, const std::map<std::string, std::string>& variables, std::string& errors,
        const std::vector<std::string>& wrapper = {}) {
    TempFolder output;
    const fs::path errorFile = output.path() / "errors.txt";
    arguments.insert(arguments.begin(), QUORVISTA_PROGRAM);
    arguments.insert(arguments.begin(), wrapper.begin(), wrapper.end());
    const int code = testing_support::runProgram({arguments, variables, "/dev/null", errorFile});
    errors = contentOf(errorFile);
    return code;
}

class PlayerCopiesProgram : public ::testing::Test {
protected:
    PlayerCopiesProgram() {
        program.write("VORLANDA.DAT", testing_support::catalogueLine("ZOLVIK\\AERODROM.MOD", "Aerodrome"));
        program.write("VORLANDA.CFG", "PLAYER.SH\r\n\r\n");
        disc.write("MODULES/AUTHORS.A-F/ZOLVIK/AERODROM.MOD", module);
        image =
            testing_support::makeImage(disc.path(), work.path() / "disc.iso", testing_support::ImageKind::rockRidge);
        fs::create_directory(runtime);
        fs::permissions(runtime, fs::perms::owner_all);
    }

    // The player: writes its module's path, then runs the line given.
    void player(const std::string& line) {
        program.write("PLAYER.SH",
                      "#!/bin/sh\necho \"$1\" > " + (work.path() / "module").string() + "\n" + line + "\n");
        fs::permissions(program.path() / "PLAYER.SH", fs::perms::owner_all);
    }

    // A search for the module, Enter to play it, Esc twice to end.
    int play(const std::map<std::string, std::string>& variables, std::string& errors) {
        return run({"--ui", "headless", "--keys", "\\rAERODROM\\r\\r\\e\\e", "--cdrom", "D=" + image.string(),
                    program.path().string()},
                   variables, errors);
    }

    const std::string module = std::string(70000, 'm') + "end";
    TempFolder program, disc, work;
    fs::path image;
    fs::path runtime = work.path() / "runtime";
};

// The image stays open while the player runs; the player sees 0, 1 and 2 only.
TEST_F(PlayerCopiesProgram, ThePlayerGetsNoDescriptorOfOurs) {
    std::string links;
    for (int descriptor = 3; descriptor < 64; ++descriptor) links += " /proc/self/fd/" + std::to_string(descriptor);
    const fs::path seen = work.path() / "descriptors";
    player("exec readlink" + links + " > " + seen.string() + " 2> /dev/null");
    std::string errors;
    EXPECT_EQ(play({{"XDG_RUNTIME_DIR", runtime.string()}}, errors), 0) << errors;
    ASSERT_TRUE(fs::exists(seen)) << "the player did not run: " << errors;
    EXPECT_EQ(contentOf(seen), "") << "the player was given these";
}

// A place that cannot take the folder is passed over for the next; what cannot be copied
// anywhere is said as a failing player is, and no player starts.
TEST_F(PlayerCopiesProgram, ACopyGoesToTheNextPlaceOrIsShownFailing) {
    // A folder where nobody, root included, can make one.
    const fs::path unwritable = "/proc";
    const fs::path temporary = work.path() / "temporary";
    fs::create_directory(temporary);
    player("");
    std::string errors;
    EXPECT_EQ(play({{"XDG_RUNTIME_DIR", unwritable.string()}, {"TMPDIR", temporary.string()}}, errors), 0) << errors;
    std::string copy = contentOf(work.path() / "module");
    ASSERT_FALSE(copy.empty()) << "no play: " << errors;
    copy.pop_back();
    EXPECT_EQ(fs::path(copy).parent_path().parent_path(), temporary);
    EXPECT_TRUE(fs::is_empty(temporary)) << "the folder goes at the end";

    // The module's last sectors cut off the image: no copy can be made of it anywhere.
    fs::remove(work.path() / "module");
    const size_t start = contentOf(image).find(module);
    ASSERT_NE(start, std::string::npos);
    fs::resize_file(image, start + 4096);
    EXPECT_EQ(play({{"XDG_RUNTIME_DIR", runtime.string()}}, errors), 0) << errors;
    EXPECT_FALSE(fs::exists(work.path() / "module")) << "a player was started";
    EXPECT_NE(errors.find("quorvista: cannot copy AERODROM.MOD from the disc image: a sector of the disc image "
                          "cannot be read"),
              std::string::npos)
        << errors;
    EXPECT_TRUE(fs::is_empty(runtime));
}

// The record of AERODROM.MOD made to claim the size, the image grown (sparse) to hold it.
void claimSize(const fs::path& image, uint32_t size) {
    std::string bytes = contentOf(image);
    const size_t name = bytes.find("AERODROM.MOD;1");
    ASSERT_NE(name, std::string::npos);
    const size_t record = name - 33;
    uint32_t sector = 0;
    for (int i = 3; i >= 0; --i) sector = sector << 8 | static_cast<uint8_t>(bytes[record + 2 + i]);
    for (int i = 0; i < 4; ++i) {
        bytes[record + 10 + i] = static_cast<char>(size >> (8 * i));
        bytes[record + 17 - i] = static_cast<char>(size >> (8 * i));
    }
    std::ofstream(image, std::ios::binary) << bytes;
    fs::resize_file(image, uint64_t(sector) * 2048 + size + 2048);
}

// A module claiming more than any module has is not copied, though the image holds it: the
// places are often memory.
TEST_F(PlayerCopiesProgram, ACopyAboveTheBoundIsRefused) {
    claimSize(image, 100u << 20);
    player("");
    std::string errors;
    EXPECT_EQ(play({{"XDG_RUNTIME_DIR", runtime.string()}}, errors), 0) << errors;
    EXPECT_FALSE(fs::exists(work.path() / "module")) << "a player was started";
    EXPECT_NE(errors.find("quorvista: cannot copy AERODROM.MOD for the player: the disc image gives it 104857600 "
                          "bytes, more than any module has (at most 64 MB are copied)"),
              std::string::npos)
        << errors;
    EXPECT_TRUE(fs::is_empty(runtime));
}

// A place whose free space cannot hold the copy is not filled up: each says so. Every place
// is a tmpfs of 1 MB in a mount namespace of our own (the test's files lie outside /tmp).
TEST_F(PlayerCopiesProgram, ACopyNoPlaceHasRoomForIsRefusedUnwritten) {
    if (system("unshare -rm true 2> /dev/null") != 0) GTEST_SKIP() << "no user namespaces here";
    std::string pattern = (fs::current_path() / "copy-room-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path here = pattern;
    const fs::path folder = here / "program", tmpfsPlace = here / "place";
    fs::create_directories(folder);
    fs::create_directories(tmpfsPlace);
    player("");
    fs::copy(program.path(), folder, fs::copy_options::recursive);
    claimSize(image, 3u << 20);
    fs::copy_file(image, here / "disc.iso");
    const std::string small = "mount -t tmpfs -o size=1m none ";
    std::string errors;
    const int code = run(
        {"--ui", "headless", "--keys", "\\rAERODROM\\r\\r\\e\\e", "--cdrom", "D=" + (here / "disc.iso").string(),
         folder.string()},
        {{"XDG_RUNTIME_DIR", tmpfsPlace.string()}, {"TMPDIR", ""}}, errors,
        {"unshare", "-rm", "sh", "-c", small + tmpfsPlace.string() + " && " + small + "/tmp && exec \"$0\" \"$@\""});
    fs::remove_all(here);
    EXPECT_EQ(code, 0) << errors;
    EXPECT_NE(errors.find("cannot copy AERODROM.MOD for the player (" + tmpfsPlace.string() +
                          ": no room for 3145728 bytes, 1048576 free; /tmp: no room for 3145728 bytes, 1048576 free)"),
              std::string::npos)
        << errors;
}

// Only our own folders of runs that are gone are swept: by owner, by name, by a dead process;
// and only by a run that copies a module, which lists the places for it.
TEST_F(PlayerCopiesProgram, StaleFoldersOfDeadRunsAreSweptAtTheFirstCopyAndNothingElse) {
    const pid_t gone = fork();
    if (gone == 0) _exit(0);
    waitpid(gone, nullptr, 0);
    const std::string dead = "quorvista-play-" + std::to_string(gone) + "-";
    const std::string alive = "quorvista-play-" + std::to_string(getpid()) + "-";
    TempFolder outside;
    outside.write("precious", "keep me");
    const struct {
        std::string name;
        bool swept;
        std::function<void(const fs::path&)> make;
    } cases[] = {
        {dead + "aB3dE9", true, [](const fs::path& f) { std::ofstream(f / "AERODROM.MOD") << "old copy"; }},
        {dead + "empty0", true, [](const fs::path&) {}},
        {alive + "aB3dE9", false, [](const fs::path& f) { std::ofstream(f / "AERODROM.MOD") << "in use"; }},
        {"quorvista-play-aB3dE9", false, [](const fs::path&) {}},
        // Names that are not quite ours.
        {dead + "aB3", false, [](const fs::path&) {}},
        {dead + "aB3dE9x", false, [](const fs::path&) {}},
        {"quorvista-play-" + std::to_string(gone) + "x-aB3dE9", false, [](const fs::path&) {}},
        {"quorvista-play--aB3dE9", false, [](const fs::path&) {}},
        // Another user's (only root can make one: otherwise it stays ours, and goes).
        {dead + "other1", false, [](const fs::path& f) { [[maybe_unused]] int c = chown(f.c_str(), 65534, 65534); }},
    };
    for (const auto& c : cases) {
        fs::create_directory(runtime / c.name);
        c.make(runtime / c.name);
    }
    fs::create_directory_symlink(outside.path(), runtime / (dead + "link00"));
    player("");
    std::string errors;
    EXPECT_EQ(run({"--ui", "headless", "--keys", "\\e", program.path().string()},
                  {{"XDG_RUNTIME_DIR", runtime.string()}}, errors),
              0)
        << errors;
    for (const auto& c : cases) EXPECT_TRUE(fs::exists(runtime / c.name)) << c.name << " went without a copy";
    EXPECT_EQ(play({{"XDG_RUNTIME_DIR", runtime.string()}}, errors), 0) << errors;
    ASSERT_TRUE(fs::exists(work.path() / "module")) << "no play: " << errors;
    for (const auto& c : cases) {
        const bool othersMade = getuid() == 0;
        EXPECT_EQ(fs::exists(runtime / c.name), !c.swept && (othersMade || c.name != dead + "other1")) << c.name;
    }
    EXPECT_TRUE(fs::is_symlink(runtime / (dead + "link00")));
    EXPECT_EQ(contentOf(outside.path() / "precious"), "keep me");
}

}  // namespace
