// The demo ended by SIGKILL (or a full disk) at points all through its writing: the next run
// finishes it, and every file is then what the generator makes, nothing more and nothing less.
// The faults are put in by strace at the n-th call of a system call.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>

#include "platform/host_program/demo_collection/demo_collection.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using testing_support::contentOf;
using testing_support::TempFolder;

// Each file and folder below the folder, hidden ones included: bytes and mode.
std::map<std::string, std::string> tree(const fs::path& folder) {
    std::map<std::string, std::string> entries;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        struct stat status;
        lstat(entry.path().c_str(), &status);
        const std::string name = fs::relative(entry.path(), folder).string();
        const std::string mode = std::to_string(status.st_mode & 07777);
        entries[name] = S_ISDIR(status.st_mode) ? "folder " + mode : mode + " " + contentOf(entry.path());
    }
    return entries;
}

std::string demoCommand(const fs::path& folder) {
    return std::string(QUORVISTA_PROGRAM) + " --demo " + folder.string() + " --ui headless --keys '\\e'";
}

// The demo in the folder, quitting at once, with strace's fault at the n-th call of a system
// call; returns the exit code (-1 for an end by a signal).
int runDemo(const fs::path& folder, const std::string& fault) {
    const std::string command = (fault.empty() ? "" : "strace -f -o /dev/null -e inject=" + fault + " ") +
                                demoCommand(folder) + " > /dev/null 2>&1";
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The demo killed outright once the file is there: somewhere in the writing of the modules.
void killDemoOnceThere(const fs::path& folder, const fs::path& file) {
    const pid_t child = fork();
    if (child == 0) {
        execl("/bin/sh", "sh", "-c", ("exec " + demoCommand(folder) + " > /dev/null 2>&1").c_str(), nullptr);
        _exit(127);
    }
    for (int i = 0; i < 20000 && !fs::exists(folder / file); ++i) usleep(100);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
}

// What the generator makes, where the demo puts it.
void expectTheGeneratorsCollection(const std::map<std::string, std::string>& made) {
    const std::vector<demo::CatalogueEntry> entries = demo::makeCatalogue(demo::standardSeed);
    std::string catalogue;
    for (const demo::CatalogueEntry& entry : entries) catalogue += demo::catalogueLineOf(entry);
    ASSERT_TRUE(made.count("VORLANDA.DAT"));
    EXPECT_TRUE(made.at("VORLANDA.DAT") == "420 " + catalogue) << "VORLANDA.DAT differs";
    size_t line = 0, wrong = 0;
    for (const demo::Collection& collection : demo::collections)
        for (int i = 0; i < collection.lines; ++i, ++line) {
            const demo::CatalogueEntry& entry = entries[line];
            const std::string name = "DISC" + std::to_string(collection.disc) + "/MODULES/" + collection.folder + "/" +
                                     entry.author + "/" + entry.name + ".MOD";
            const auto found = made.find(name);
            if (found == made.end() || found->second != "420 " + demo::makeModule(entry, demo::standardSeed)) {
                if (++wrong <= 3) ADD_FAILURE() << name << (found == made.end() ? " is missing" : " differs");
            }
        }
    EXPECT_EQ(wrong, 0u);
}

TEST(DemoKilled, TheNextRunFinishesItWithEveryFileRight) {
    if (std::system("strace -V > /dev/null 2>&1") != 0) GTEST_SKIP() << "strace is not installed";
    TempFolder reference;
    ASSERT_EQ(runDemo(reference.path() / "demo", ""), 0);
    const std::map<std::string, std::string> whole = tree(reference.path() / "demo");
    expectTheGeneratorsCollection(whole);

    // What a complete demo holds but the last steps of its writing: a run on this writes only
    // those, so that faults there are quick to reach.
    const auto nearlyWhole = [&](const fs::path& folder) {
        fs::copy(reference.path() / "demo", folder, fs::copy_options::recursive);
        for (const char* name : {"PLAYER.SH", "VORLANDA.CFG", ".quorvista-demo/PLAYER.SH",
                                 ".quorvista-demo/VORLANDA.CFG", ".quorvista-demo/complete"})
            fs::remove(folder / name);
    };
    const struct {
        const char* what;
        bool nearlyWhole;   // else a new folder
        const char* fault;  // strace's inject, at the n-th call; none: killed at a moment
        const char* killedOnce = "";
    } cases[] = {
        {"making the mark folder", false, "mkdirat:signal=KILL:when=1"},
        {"writing the mark", false, "write:signal=KILL:when=1"},
        {"putting the mark in place", false, "renameat2:signal=KILL:when=1"},
        {"putting the mark folder in place", false, "renameat2:signal=KILL:when=2"},
        {"writing the catalogue", false, "write:signal=KILL:when=2"},
        {"putting the catalogue in place", false, "renameat2:signal=KILL:when=3"},
        {"writing a module", false, "write:signal=KILL:when=40"},
        {"putting a module in place", false, "renameat2:signal=KILL:when=60"},
        {"setting a module's mode", false, "fchmod:signal=KILL:when=100"},
        {"writing the player script", true, "write:signal=KILL:when=1"},
        {"putting the configuration in place", true, "renameat:signal=KILL:when=3"},
        {"putting the mark of a whole demo in place", true, "renameat:signal=KILL:when=5"},
        {"a full disk while writing a module", false, "write:error=ENOSPC:when=300"},
        {"killed on disc 2", false, "", "DISC2/MODULES/AUTHORS.G-Q"},
        {"killed on disc 4", false, "", "DISC4/MODULES/MISC/CHIPTUNE.A-F"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TempFolder work;
        const fs::path folder = work.path() / "demo";
        if (c.nearlyWhole) nearlyWhole(folder);
        if (*c.fault != 0)
            EXPECT_NE(runDemo(folder, c.fault), 0) << "the fault did not end the run";
        else
            killDemoOnceThere(folder, c.killedOnce);
        EXPECT_EQ(runDemo(folder, ""), 0);
        const std::map<std::string, std::string> made = tree(folder);
        // The player script names the program's own folder, which is the same for both.
        EXPECT_TRUE(made == whole) << made.size() << " entries against " << whole.size();
        size_t reported = 0;
        for (const auto& [name, content] : made)
            if ((!whole.count(name) || whole.at(name) != content) && ++reported <= 3)
                ADD_FAILURE() << (whole.count(name) ? "differs: " : "left over: ") << name;
        for (const auto& [name, content] : whole)
            if (!made.count(name) && ++reported <= 6) ADD_FAILURE() << "missing: " << name;
    }
}

}  // namespace
