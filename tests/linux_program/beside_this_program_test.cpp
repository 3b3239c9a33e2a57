/*
 * Checks that host::besideThisProgram puts a program's name behind the folder of the running
 * executable, read from /proc/self/exe unless the caller names another link, and that it refuses a
 * link that yields no full path.
 */
#include "linux_program/beside_this_program.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempFolder;

TEST(BesideThisProgram, NamesTheProgramInTheFolderOfTheRunningOne) {
    std::string path, error;
    ASSERT_TRUE(host::besideThisProgram("quorvista-play", path, error)) << error;
    EXPECT_EQ(fs::path(path), fs::read_symlink("/proc/self/exe").parent_path() / "quorvista-play");
}

// Without the link there is no folder to look in: a bare name would be run from wherever
// the user happens to be.
TEST(BesideThisProgram, RefusesWhenTheLinkToItselfGivesNoFullPath) {
    const TempFolder folder;
    // The target need not exist: reading a link gives its text, here a bare name with no folder in
    // front.
    fs::create_symlink("quorvista", folder.path() / "relative");
    struct Case {
        const char* what;
        fs::path link;
        const char* reason;
    } cases[] = {
        {"no link", folder.path() / "missing", "No such file"},
        {"not a link", folder.write("plain", "x"), "Invalid argument"},
        {"a relative target", folder.path() / "relative", "not a full path"},
    };
    for (const Case& c : cases) {
        // The path starts with a known text, so a refusal that still writes to it shows up below.
        std::string path = "untouched", error;
        EXPECT_FALSE(host::besideThisProgram("quorvista-window", path, error, c.link.string())) << c.what;
        EXPECT_EQ(path, "untouched") << c.what;
        // A refusal must name the link it read, the reason and the program that was wanted.
        EXPECT_NE(error.find(c.link.string()), std::string::npos) << c.what << ": " << error;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
        EXPECT_NE(error.find("quorvista-window"), std::string::npos) << c.what << ": " << error;
    }
}

}  // namespace
