#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "platform/host_program/demo.h"
#include "tests/support/child_run.h"
#include "tests/support/temp_folder.h"

namespace {

// The player script runs from the program folder, so a player found through a relative
// folder of PATH must be written down with its absolute path.
TEST(Demo, PlayerFoundThroughARelativePathIsWrittenAbsolute) {
    testing_support::TempFolder tools, demo;
    const std::filesystem::path player = tools.write("bin/openmpt123", "#!/bin/sh\n");
    chmod(player.c_str(), 0755);
    testing_support::inChild([&] {
        ASSERT_EQ(chdir(tools.path().c_str()), 0);
        setenv("PATH", "./bin:/usr/bin:/bin", 1);
        host::Options options;
        options.demoFolder = (demo.path() / "demo").string();
        std::string error;
        ASSERT_TRUE(host::prepareDemo(options, error)) << error;
        std::ifstream script(demo.path() / "demo" / "PLAYER.SH");
        std::stringstream text;
        text << script.rdbuf();
        EXPECT_EQ(text.str(), "#!/bin/sh\nexec '" + player.string() + "' \"$@\"\n");
    });
}

}  // namespace
