// Whole runs with disc images in the CD-ROM drive: what the player gets, the disc request
// across two images, random play, and the private folder of the copies.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <string>

#include "platform/host/cdrom/disc_changer.h"
#include "platform/host/cdrom/disc_image.h"
#include "tests/support/child_run.h"
#include "tests/support/disc_images.h"
#include "tests/support/player_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ImageKind;
using testing_support::PlayerRun;
using testing_support::RunResult;
using testing_support::RunSetup;
using testing_support::TempFolder;

const std::string discOneModule = std::string("M.K.\0\x7F", 6) + std::string(3000, 'a') + "one";
const std::string discTwoModule = std::string("M.K.\xFF", 5) + std::string(7000, 'b') + "two";
constexpr int discOneLines = 2850;

class ImageRuns : public ::testing::Test {
protected:
    ImageRuns() {
        testing_support::installRecordingPlayer(program.path());
        program.write("VORLANDA.CFG", "PLAYER.EXE\r\n-q\r\n");
        // Every line of disc 1 names the same module, so that random play finds it too.
        std::string catalogue;
        for (int line = 0; line < discOneLines; ++line)
            catalogue += testing_support::catalogueLine("ZOLVIK\\AERODROM.MOD", "Aerodrome");
        catalogue += testing_support::catalogueLine("PRENTUL\\ART_OF_F.MOD", "Art of");
        program.write("VORLANDA.DAT", catalogue);
        discOne.write("MODULES/AUTHORS.A-F/ZOLVIK/AERODROM.MOD", discOneModule);
        discTwo.write("MODULES/AUTHORS.G-Q/PRENTUL/ART_OF_F.MOD", discTwoModule);
    }

    std::shared_ptr<host::DiscImage> image(const TempFolder& disc, const std::string& name, ImageKind kind) {
        std::string error;
        std::shared_ptr<host::DiscImage> opened =
            host::DiscImage::openFile(testing_support::makeImage(disc.path(), images.path() / name, kind), error);
        if (!opened) ADD_FAILURE() << error;
        return opened;
    }

    // The whole system with drive D: a changer of the images, and the copies' folder made
    // under `runtime`.
    RunResult run(std::vector<std::shared_ptr<host::DiscImage>> discs, const std::string& keys) {
        RunSetup setup;
        setup.programFolder = program.path();
        setup.keys = keys;
        setup.configure = [this, discs](host::Pc& machine) {
            setenv("XDG_RUNTIME_DIR", runtime.path().c_str(), 1);
            std::vector<host::Disc> loaded;
            for (const auto& disc : discs) loaded.push_back({{}, disc});
            auto device = std::make_shared<host::DiscChanger>(loaded);
            machine.drives.map(3, device);
            machine.cdromExtension.attach(3, device.get());
            machine.cdromDevices.push_back(device);
        };
        return runChild(setup);
    }

    bool runtimeEmpty() const { return fs::is_empty(runtime.path()); }

    TempFolder program, discOne, discTwo, images, runtime;
};

// The player's argument: a copy under the module's own name, in a folder of mode 0700,
// with the module's exact bytes; the DOS path stays in QUORVISTA_TAIL, and the copy's
// argument is named by it for the player's header.
void expectCopy(const PlayerRun& run, const std::string& name, const std::string& bytes, const std::string& dosPath) {
    ASSERT_EQ(run.arguments.size(), 2u);
    EXPECT_EQ(run.arguments[0], "-q");
    EXPECT_EQ(fs::path(run.arguments[1]).filename(), name);
    ASSERT_EQ(run.files.size(), 1u) << "the copy was there while the player ran";
    EXPECT_EQ(run.files[0], testing_support::checksumOf(bytes) + " 700");
    EXPECT_TRUE(run.tail.ends_with(" " + dosPath)) << run.tail;
    EXPECT_EQ(run.copiesOf, std::vector<std::string>{"2 " + dosPath});
}

TEST_F(ImageRuns, ASearchPlaysACopyOfTheModuleFromEachKindOfImage) {
    const struct {
        const char* what;
        ImageKind kind;
    } kinds[] = {{"primary names", ImageKind::primaryNames},
                 {"ISO level 4", ImageKind::level4},
                 {"Joliet", ImageKind::joliet},
                 {"Rock Ridge", ImageKind::rockRidge},
                 {"MODE1/2352 cue sheet", ImageKind::rawCueSheet}};
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.what);
        fs::remove(program.path() / "player.log");
        const RunResult result = run({image(discOne, "disc.iso", kind.kind)}, "\\rAERODROM\\r\\r");
        EXPECT_EQ(result.exitCode, 255);
        const std::vector<PlayerRun> runs = testing_support::playerRuns(program.path());
        ASSERT_EQ(runs.size(), 1u);
        expectCopy(runs[0], "AERODROM.MOD", discOneModule, "D:\\MODULES\\AUTHORS.A-F\\ZOLVIK\\AERODROM.MOD");
        EXPECT_FALSE(fs::exists(runs[0].arguments[1])) << "deleted after the play";
        EXPECT_TRUE(runtimeEmpty()) << "the private folder is gone at the end";
    }
}

TEST_F(ImageRuns, TheDiscRequestChangesFromOneImageToTheNext) {
    // Disc 1 is in the drive; the prompt opens the tray (a key), then closes it (a key),
    // which loads the changer's next image: disc 2.
    const RunResult result =
        run({image(discOne, "one.iso", ImageKind::rockRidge), image(discTwo, "two.iso", ImageKind::rawCueSheet)},
            "\\rART_OF_F\\r\\rxy");
    EXPECT_EQ(result.exitCode, 255);
    const std::vector<PlayerRun> runs = testing_support::playerRuns(program.path());
    ASSERT_EQ(runs.size(), 1u);
    expectCopy(runs[0], "ART_OF_F.MOD", discTwoModule, "D:\\MODULES\\AUTHORS.G-Q\\PRENTUL\\ART_OF_F.MOD");
    EXPECT_TRUE(runtimeEmpty());
}

// Two plays of the same module: the second copy can only have its own name if the first
// was deleted when its play ended.
TEST_F(ImageRuns, RandomPlayFromAnImage) {
    const RunResult result = run({image(discOne, "one.iso", ImageKind::joliet)}, "{Down}\\rxy");
    EXPECT_EQ(result.exitCode, 255);
    const std::vector<PlayerRun> runs = testing_support::playerRuns(program.path());
    ASSERT_EQ(runs.size(), 2u);
    for (const PlayerRun& played : runs)
        expectCopy(played, "AERODROM.MOD", discOneModule, "D:\\MODULES\\AUTHORS.A-F\\ZOLVIK\\AERODROM.MOD");
    EXPECT_TRUE(runtimeEmpty());
}

}  // namespace
