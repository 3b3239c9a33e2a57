// The demo's four discs at their full size in every image form a person's rips come in:
// --check finds each disc whole, and a search and play of a module of disc 4, in a folder of
// several sectors, hands the player its exact bytes after one key at the disc request (the
// changer brings disc 4 from disc 1). The images of a form are made once and removed after.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "linux_program/demo.h"
#include "platform/host/cdrom/disc_image.h"
#include "tests/support/disc_images.h"
#include "tests/support/player_fixture.h"
#include "tests/support/spawned_program.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ImageKind;
using testing_support::TempFolder;

// The last module by name of the largest folder of disc 4, a name no other line holds.
const char* const moduleFolder = "MODULES/MISC/FUNK";
const char* const moduleName = "ZEZUX82.MOD";

// The program's exit code; its standard output into the file.
int runProgram(std::vector<std::string> arguments, const fs::path& output) {
    arguments.insert(arguments.begin(), QUORVISTA_PROGRAM);
    return testing_support::runProgram({arguments, {}, output, {}});
}

// The size of a folder's record in the image, found by its names from the root.
uint32_t folderBytes(host::DiscImage& image, const std::string& path) {
    std::vector<host::DiscEntry> folders;
    size_t from = 0;
    while (from < path.size()) {
        const size_t end = std::min(path.find('/', from), path.size());
        const std::shared_ptr<const std::vector<host::DiscEntry>> entries = image.list(folders);
        if (entries == nullptr) return 0;
        const std::string name = path.substr(from, end - from);
        const auto found = std::find_if(entries->begin(), entries->end(),
                                        [&](const host::DiscEntry& entry) { return entry.upperName == name; });
        if (found == entries->end()) return 0;
        folders.push_back(*found);
        from = end + 1;
    }
    return folders.empty() ? 0 : folders.back().size;
}

TEST(FullSizeImages, EachFormIsFoundWholeAndPlaysAModuleOfAFolderOfSeveralSectors) {
    TempFolder demo, program, work;
    host::Options demoOptions;
    demoOptions.demo = true;
    demoOptions.demoFolder = (demo.path() / "demo").string();
    std::string error;
    ASSERT_TRUE(host::prepareDemo(demoOptions, error)) << error;
    const fs::path collection = demoOptions.programFolder;
    const std::string moduleBytes = testing_support::contentOf(collection / "DISC4" / moduleFolder / moduleName);
    ASSERT_FALSE(moduleBytes.empty());

    // The same catalogue, with a player that writes down what it was given.
    fs::copy_file(collection / "VORLANDA.DAT", program.path() / "VORLANDA.DAT");
    program.write("VORLANDA.CFG", "PLAYER.EXE\r\n-q\r\n");
    testing_support::installRecordingPlayer(program.path());

    const struct {
        const char* what;
        ImageKind kind;
        bool plainNamesDiffer;  // made without relaxed names: "AUTHORS.A-F" is "AUTHORS.A_F" to DOS
    } forms[] = {
        {"Rock Ridge and Joliet ISO", ImageKind::rockRidge, true},
        {"Joliet ISO", ImageKind::joliet, true},
        {"plain-names ISO", ImageKind::primaryNames, false},
        {"ISO level 4", ImageKind::level4, false},
        {"MODE1/2048 cue sheet", ImageKind::cueSheet2048, true},
        {"MODE1/2352 cue sheet", ImageKind::rawCueSheet, true},
        {"data track of a mixed-mode cue sheet", ImageKind::mixedModeCueSheet, true},
    };
    for (const auto& form : forms) {
        SCOPED_TRACE(form.what);
        const fs::path images = work.path() / "images";
        fs::create_directories(images);
        std::string changer = "D=";
        std::vector<fs::path> discs;
        for (int disc = 1; disc <= 4; ++disc) {
            discs.push_back(testing_support::makeImage(collection / ("DISC" + std::to_string(disc)),
                                                       images / ("disc" + std::to_string(disc) + ".iso"), form.kind));
            if (disc > 1) changer += ',';
            changer += discs.back().string();
        }
        std::shared_ptr<host::DiscImage> discFour = host::DiscImage::openFile(discs[3], error);
        ASSERT_TRUE(discFour) << error;
        EXPECT_GT(folderBytes(*discFour, moduleFolder), 2048u) << "the module's folder needs several sectors";

        const fs::path said = work.path() / "check.txt";
        EXPECT_EQ(runProgram({"--check", "--cdrom", changer, program.path().string()}, said), 0);
        const std::string report = testing_support::contentOf(said);
        for (int disc = 1; disc <= 4; ++disc)
            EXPECT_NE(report.find(discs[disc - 1].string() + " is disc " + std::to_string(disc) + ", with all its"),
                      std::string::npos)
                << report;
        EXPECT_EQ(report.find("plain ISO 9660 names") != std::string::npos, form.plainNamesDiffer) << report;

        // Disc 1 is in; the request for disc 4 takes one key (and the settle, on a clock of
        // one hundredth per reading).
        fs::remove(program.path() / "player.log");
        EXPECT_EQ(runProgram({"--ui", "headless", "--clock", "10:00:00.00", "--keys", "\\rZEZUX82\\r\\rx", "--cdrom",
                              changer, program.path().string()},
                             work.path() / "run.txt"),
                  255);
        const std::vector<testing_support::PlayerRun> runs = testing_support::playerRuns(program.path());
        ASSERT_EQ(runs.size(), 1u);
        ASSERT_EQ(runs[0].arguments.size(), 2u);
        EXPECT_EQ(fs::path(runs[0].arguments[1]).filename(), moduleName);
        ASSERT_EQ(runs[0].files.size(), 1u);
        EXPECT_EQ(runs[0].files[0], testing_support::checksumOf(moduleBytes) + " 700");

        // In turn, that key only opens the tray: the keys run out before any play.
        if (form.kind == ImageKind::rockRidge) {
            fs::remove(program.path() / "player.log");
            EXPECT_EQ(runProgram({"--ui", "headless", "--clock", "10:00:00.00", "--changer-in-turn", "--keys",
                                  "\\rZEZUX82\\r\\rx", "--cdrom", changer, program.path().string()},
                                 work.path() / "run.txt"),
                      255);
            EXPECT_TRUE(testing_support::playerRuns(program.path()).empty());
        }
        fs::remove_all(images);
    }
}

}  // namespace
