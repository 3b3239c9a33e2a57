// --check of a crafted image whose author folders are all records of one large folder: the
// folder is listed once for all of them, so the check's memory stays that of one listing.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "tests/support/disc_images.h"
#include "tests/support/spawned_program.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using testing_support::TempFolder;

constexpr int bigFolderFiles = 20000;
constexpr int authorFolders = 200;

TEST(CheckMemory, AuthorFoldersThatAreOneLargeFolderAreListedOnce) {
    TempFolder program, disc, work;
    disc.write("MODULES/AUTHORS.A-F/ZOLVIK/AERODROM.MOD", "m");
    for (int i = 1; i <= bigFolderFiles; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "F%05d.MOD", i);
        disc.write(std::string("MODULES/AUTHORS.A-F/BIG/") + name, "");
    }
    // One line for each author folder, each naming a module of the large folder.
    std::string catalogue = testing_support::catalogueLine("ZOLVIK\\AERODROM.MOD", "Aerodrome");
    for (int i = 0; i < authorFolders; ++i) {
        char folder[16], line[32];
        std::snprintf(folder, sizeof folder, "ALIAS%03d", i);
        std::snprintf(line, sizeof line, "%s\\F%05d.MOD", folder, 1 + i * (bigFolderFiles / authorFolders));
        fs::create_directories(disc.path() / "MODULES/AUTHORS.A-F" / folder);
        catalogue += testing_support::catalogueLine(line, "Alias");
    }
    program.write("VORLANDA.DAT", catalogue);
    program.write("VORLANDA.CFG", "PLAYER.SH\r\n\r\n");
    program.write("PLAYER.SH", "#!/bin/sh\nexit 0\n");
    fs::permissions(program.path() / "PLAYER.SH", fs::perms::owner_all);
    const fs::path image =
        testing_support::makeImage(disc.path(), work.path() / "disc1.iso", testing_support::ImageKind::rockRidge);
    ASSERT_EQ(testing_support::pointFoldersAt(image, "MODULES/AUTHORS.A-F", "ALIAS", "BIG"), authorFolders);

    // The peak is taken by time(1): a child of this process would count this process's
    // memory too, which it shares until it starts the program.
    const fs::path output = work.path() / "check.txt", peak = work.path() / "peak.txt";
    ASSERT_EQ(testing_support::runProgram(
                  {{"/usr/bin/time", "-f", "%M", "-o", peak.string(), QUORVISTA_PROGRAM, "--no-config", "--check",
                    "--cdrom", "D=" + image.string(), program.path().string()},
                   {},
                   output,
                   "/dev/null"}),
              0);
    const std::string said = testing_support::contentOf(output);
    EXPECT_NE(said.find("is disc 1, with all its " + std::to_string(authorFolders + 1) + " modules"), std::string::npos)
        << said;
    // One listing of the large folder for every record would take authorFolders times the bound.
    EXPECT_LT(std::stol(testing_support::contentOf(peak)), 100 * 1024) << "KB at the peak";
}

}  // namespace
