#include "linux_program/demo.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "tests/support/child_run.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using testing_support::contentOf;
using testing_support::TempFolder;

// Everything below the folder: each file's bytes, each link's target, each folder's name.
std::map<std::string, std::string> snapshot(const fs::path& folder) {
    std::map<std::string, std::string> entries;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        const std::string name = fs::relative(entry.path(), folder).string();
        if (entry.is_symlink())
            entries[name] = "link to " + fs::read_symlink(entry.path()).string();
        else if (entry.is_directory())
            entries[name] = "folder";
        else
            entries[name] = contentOf(entry.path());
    }
    return entries;
}

bool prepare(const fs::path& folder, std::string& error) {
    host::Options options;
    options.demo = true;
    options.demoFolder = folder.string();
    return host::prepareDemo(options, error);
}

// A folder the demo did not make is left exactly as it was, and so is what its links lead to.
TEST(Demo, AFolderItDidNotMakeIsLeftAlone) {
    const struct {
        const char* what;
        std::function<void(const TempFolder& folder, const fs::path& outside)> make;
    } cases[] = {
        {"the user's catalogue", [](const TempFolder& f, const fs::path&) { f.write("VORLANDA.DAT", "mine\r\n"); }},
        {"the user's player script", [](const TempFolder& f, const fs::path&) { f.write("PLAYER.SH", "#!/bin/sh\n"); }},
        {"the user's module",
         [](const TempFolder& f, const fs::path&) { f.write("DISC1/MODULES/AUTHORS.A-F/ZOLVIK/AERODROM.MOD", "x"); }},
        {"a link to a file outside",
         [](const TempFolder& f, const fs::path& outside) { fs::create_symlink(outside, f.path() / "VORLANDA.DAT"); }},
        {"a link to a folder outside",
         [](const TempFolder& f, const fs::path& outside) {
             fs::create_symlink(outside.parent_path(), f.path() / "DISC1");
         }},
        {"a mark of another text",
         [](const TempFolder& f, const fs::path&) { f.write(".quorvista-demo/made-by", "made by me\n"); }},
        {"a mark that is a link",
         [](const TempFolder& f, const fs::path& outside) {
             fs::create_symlink(outside.parent_path(), f.path() / ".quorvista-demo");
         }},
        {"a folder of the fresh mark's name holding more than a mark",
         [](const TempFolder& f, const fs::path&) { f.write(".quorvista-demo.new/notes", "mine\n"); }},
        {"a fresh mark beside a file of the user's",
         [](const TempFolder& f, const fs::path&) {
             f.write(".quorvista-demo.new/made-by", "made by me\n");
             f.write("notes", "mine\n");
         }},
        {"a fresh mark that is a link",
         [](const TempFolder& f, const fs::path& outside) {
             fs::create_symlink(outside.parent_path(), f.path() / ".quorvista-demo.new");
         }},
    };
    for (const auto& c : cases) {
        TempFolder folder, elsewhere;
        const fs::path outside = elsewhere.write("made-by", "the user's own file\n");
        c.make(folder, outside);
        const auto before = snapshot(folder.path());
        std::string error;
        EXPECT_FALSE(prepare(folder.path(), error)) << c.what;
        EXPECT_NE(error.find(folder.path().string()), std::string::npos) << c.what << ": " << error;
        EXPECT_TRUE(snapshot(folder.path()) == before) << c.what << ": the folder changed";
        EXPECT_EQ(contentOf(outside), "the user's own file\n") << c.what;
        EXPECT_EQ(snapshot(elsewhere.path()).size(), 1u) << c.what;
    }
}

// A demo made by an earlier version, marked complete by it, is still the demo's own.
TEST(Demo, ADemoOfAnEarlierVersionIsItsOwn) {
    TempFolder folder;
    folder.write(".quorvista-demo-complete", "made\n");
    folder.write("VORLANDA.CFG", "PLAYER.SH\r\n--mine\r\n");
    std::string error;
    ASSERT_TRUE(prepare(folder.path(), error)) << error;
    EXPECT_EQ(contentOf(folder.path() / "VORLANDA.CFG"), "PLAYER.SH\r\n--mine\r\n");
    EXPECT_TRUE(fs::exists(folder.path() / "DISC4/MODULES"));
    TempFolder other;
    other.write(".quorvista-demo-complete", "made by me\n");
    EXPECT_FALSE(prepare(other.path(), error)) << "another text is no mark";
}

// In a folder of its own the demo writes only what is missing or still as it wrote it: the
// user's edits stay, links put there are never followed.
TEST(Demo, ItsOwnFolderKeepsTheUsersEdits) {
    TempFolder parent, elsewhere;
    const fs::path folder = parent.path() / "demo";
    std::string error;
    ASSERT_TRUE(prepare(folder, error)) << error;
    const fs::path module = folder / "DISC1/MODULES/AUTHORS.A-F/ZOLVIK/AERODROM.MOD";
    const std::string moduleBytes = contentOf(module);
    ASSERT_FALSE(moduleBytes.empty());

    // Ours unchanged: rewritten as this version writes them (here over what an older one wrote).
    const std::string older = "#!/bin/sh\nexec '/usr/bin/openmpt123' \"$@\"\n";
    for (const fs::path& copy : {folder / "PLAYER.SH", folder / ".quorvista-demo/PLAYER.SH"})
        std::ofstream(copy, std::ios::binary) << older;
    ASSERT_TRUE(prepare(folder, error)) << error;
    EXPECT_NE(contentOf(folder / "PLAYER.SH").find("/quorvista-play'"), std::string::npos);
    EXPECT_EQ(contentOf(folder / "VORLANDA.CFG").substr(0, 13), "PLAYER.SH\r\n\r\n") << "no options";

    // The user's edits and deletions.
    std::ofstream(folder / "VORLANDA.CFG", std::ios::binary) << "PLAYER.SH\r\n--mine\r\n";
    std::ofstream(folder / "PLAYER.SH", std::ios::binary) << "#!/bin/sh\nexec myplayer \"$@\"\n";
    const fs::path outside = elsewhere.write("outside.txt", "outside\n");
    fs::remove(module);
    fs::path someModule;
    for (const auto& entry : fs::recursive_directory_iterator(folder / "DISC3"))
        if (entry.is_regular_file()) someModule = entry.path();
    fs::remove(someModule);
    fs::create_symlink(outside, someModule);

    ASSERT_TRUE(prepare(folder, error)) << error;
    EXPECT_EQ(contentOf(folder / "VORLANDA.CFG"), "PLAYER.SH\r\n--mine\r\n");
    EXPECT_EQ(contentOf(folder / "PLAYER.SH"), "#!/bin/sh\nexec myplayer \"$@\"\n");
    EXPECT_EQ(contentOf(module), moduleBytes) << "a missing module is made again";
    EXPECT_TRUE(fs::is_symlink(someModule));
    EXPECT_EQ(contentOf(outside), "outside\n");

    // A folder of the discs turned into a link: nothing is written through it.
    fs::rename(folder / "DISC2", parent.path() / "DISC2");
    fs::create_symlink(parent.path() / "DISC2", folder / "DISC2");
    fs::remove_all(parent.path() / "DISC2/MODULES");
    EXPECT_FALSE(prepare(folder, error));
    EXPECT_NE(error.find("DISC2"), std::string::npos) << error;
    EXPECT_TRUE(fs::is_empty(parent.path() / "DISC2"));
}

// The demo's player is ours, beside the program, written with its absolute path (the script
// runs from the program folder), whatever other player PATH offers.
TEST(Demo, ThePlayerIsOursWrittenAbsolute) {
    TempFolder tools, demo;
    const fs::path other = tools.write("bin/openmpt123", "#!/bin/sh\n");
    fs::permissions(other, fs::perms(0755));
    const fs::path ours = fs::read_symlink("/proc/self/exe").parent_path() / "quorvista-play";
    testing_support::inChild([&] {
        ASSERT_EQ(chdir(tools.path().c_str()), 0);
        setenv("PATH", "./bin:/usr/bin:/bin", 1);
        std::string error;
        ASSERT_TRUE(prepare(demo.path() / "demo", error)) << error;
        EXPECT_EQ(contentOf(demo.path() / "demo" / "PLAYER.SH"), "#!/bin/sh\nexec '" + ours.string() + "' \"$@\"\n");
    });
}

}  // namespace

// XDG_DATA_HOME counts only as an absolute path; a relative one is ignored, as the base
// directory rules say.
TEST(Demo, ItsFolderFollowsAnAbsoluteXdgDataHomeOnly) {
    testing_support::inChild([] {
        setenv("HOME", "/home/someone", 1);
        const struct {
            const char* dataHome;  // null: not set
            const char* folder;
        } cases[] = {
            {nullptr, "/home/someone/.local/share/quorvista/demo"},
            {"", "/home/someone/.local/share/quorvista/demo"},
            {"data", "/home/someone/.local/share/quorvista/demo"},
            {"./data", "/home/someone/.local/share/quorvista/demo"},
            {"/srv/data", "/srv/data/quorvista/demo"},
        };
        for (const auto& c : cases) {
            if (c.dataHome)
                setenv("XDG_DATA_HOME", c.dataHome, 1);
            else
                unsetenv("XDG_DATA_HOME");
            EXPECT_EQ(host::defaultDemoFolder(), c.folder) << (c.dataHome ? c.dataHome : "(not set)");
        }
    });
}
