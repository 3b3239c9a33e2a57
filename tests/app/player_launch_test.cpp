/*
 * Runs launchPlayer in a child process on a small DOS system whose C: is a temporary program
 * folder and whose D: is a temporary disc, then checks what is left behind. A recording player
 * stands in for the real one, and its log gives the tail, arguments and folder of each run. The
 * child's exit code, console text and closing report show how the launch ended. Most tests go
 * through the fixture's launch(); those that need a second disc or the display build their own
 * RunSetup.
 */
#include "app/player_launch.h"

#include <gtest/gtest.h>

#include <string>

#include "app/browser_state.h"
#include "app/catalogue.h"
#include "display/display_setup.h"
#include "display/screen.h"
#include "platform/host/cdrom/disc_changer.h"
#include "tests/support/child_run.h"
#include "tests/support/player_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using testing_support::PlayerRun;
using testing_support::RunResult;
using testing_support::RunSetup;
using testing_support::TempFolder;

// GoogleTest makes a new fixture for each test, so both folders start fresh and the player's log
// holds no run of another test. Launches within one test do share them.
class PlayerLaunch : public ::testing::Test {
protected:
    PlayerLaunch() {
        testing_support::installRecordingPlayer(program.path());
        disc.write("MODULES/AUTHORS.A-F/ZOLVIK/AERODROM.MOD", "module");
    }

    // Launches the player once from the system's state: C: the program folder, D: the disc.
    RunResult launch(const std::string& options, const std::string& folder, const std::string& module,
                     std::function<void()> before = nullptr, const std::string& player = "PLAYER.EXE") {
        // The body captures by value, so it holds its own copies of the strings and of the hook.
        // The hook runs after the settings are made and just before the launch, which lets a test
        // move the current directory or eject the disc; a null one is skipped.
        RunSetup setup;
        setup.programFolder = program.path();
        setup.cdroms = {{'D', {disc.path()}}};
        setup.body = [=] {
            programFolder.assign("C:\\");
            playerSettings.playerProgram.assign(player.c_str());
            playerSettings.playerOptions.assign(options.c_str());
            if (before) before();
            launchPlayer(textOf<255>(folder.c_str()), textOf<255>(module.c_str()));
        };
        setup.report = [] {
            char directory[256];
            platform::currentDirectory(directory, sizeof directory);
            std::string state = directory;
            platform::changeDirectory("D:");
            platform::currentDirectory(directory, sizeof directory);
            return state + " " + directory;
        };
        return runChild(setup);
    }

    TempFolder program, disc;
};

constexpr const char* modulePath = "D:\\MODULES\\AUTHORS.A-F\\ZOLVIK\\AERODROM.MOD";
constexpr const char* moduleFolder = "D:\\MODULES\\AUTHORS.A-F\\ZOLVIK";

TEST_F(PlayerLaunch, ListPlayPresetsTheCdDirectory) {
    const RunResult result = launch("-q --fast ", moduleFolder, modulePath);
    EXPECT_EQ(result.exitCode, 0);
    const std::vector<PlayerRun> runs = testing_support::playerRuns(program.path());
    ASSERT_EQ(runs.size(), 1u);
    // The tail is recorded as the launch built it, with the DOS path; the arguments below are the
    // same tail split at its blanks, with that path turned into the host's.
    EXPECT_EQ(runs[0].tail, std::string("-q --fast ") + modulePath);
    EXPECT_EQ(
        runs[0].arguments,
        (std::vector<std::string>{"-q", "--fast", (disc.path() / "MODULES/AUTHORS.A-F/ZOLVIK/AERODROM.MOD").string()}));
    EXPECT_EQ(runs[0].folder, program.path().string()) << "the current drive's current directory";
    EXPECT_TRUE(runs[0].copiesOf.empty()) << "a folder's module is no copy: its own path is the one to show";
    EXPECT_EQ(result.report, "C:\\ D:\\MODULES\\AUTHORS.A-F\\ZOLVIK");
}

// The options bring their own closing blank. With a folder the path follows directly; with an
// empty folder one more blank goes between, so "-q " gives "-q  D:\...". Options of a single blank
// follow the same rule.
TEST_F(PlayerLaunch, Tails) {
    const struct {
        const char* what;
        const char* options;
        const char* folder;
        std::string tail;
    } cases[] = {
        {"list play: one blank", "-q ", moduleFolder, std::string("-q ") + modulePath},
        {"random play: two blanks", "-q ", "", std::string("-q  ") + modulePath},
        {"empty options, list play", " ", moduleFolder, std::string(" ") + modulePath},
        {"empty options, random play", " ", "", std::string("  ") + modulePath},
    };
    for (const auto& c : cases) {
        // The cases share one program folder, so the log is removed for the check below to count
        // this case's run alone.
        std::filesystem::remove(program.path() / "player.log");
        launch(c.options, c.folder, modulePath);
        const std::vector<PlayerRun> runs = testing_support::playerRuns(program.path());
        ASSERT_EQ(runs.size(), 1u) << c.what;
        EXPECT_EQ(runs[0].tail, c.tail) << c.what;
    }
}

TEST_F(PlayerLaunch, TheTailIsCutTo126) {
    const std::string path = modulePath;  // 42 characters
    for (size_t length : {126u, 127u}) {
        std::filesystem::remove(program.path() / "player.log");
        // The blank and the path take 43 characters, so 83 letters make a tail of exactly 126,
        // which passes whole, and 84 make 127, which loses the D of ".MOD".
        const std::string options = std::string(length - path.size() - 1, 'o') + " ";
        launch(options, moduleFolder, path);
        const std::vector<PlayerRun> runs = testing_support::playerRuns(program.path());
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0].tail, (options + path).substr(0, 126)) << length;
    }
}

TEST_F(PlayerLaunch, TheProgramPathIsCutTo79) {
    // C:\ and a file name of 80: the path run is its first 79 characters.
    const std::string cutName(76, 'P');
    // "C:\" and 76 letters make 79, so the cut drops just ".EXE". The player is copied to the name
    // without it: a launch with the uncut path would find no file and log no run.
    std::filesystem::copy_file(program.path() / "PLAYER.EXE", program.path() / cutName);
    launch("", moduleFolder, modulePath, nullptr, cutName + ".EXE");
    EXPECT_EQ(testing_support::playerRuns(program.path()).size(), 1u);
}

// The launch sets the disc's directory and then returns to the saved one. When both are on D:, the
// return overwrites the preset, so the player starts in D:\MODULES and not in the module's folder.
TEST_F(PlayerLaunch, OnTheCdDriveItselfThePresetUndoesItself) {
    const RunResult result = launch("", moduleFolder, modulePath, [] { platform::changeDirectory("D:\\MODULES"); });
    EXPECT_EQ(result.report, "D:\\MODULES D:\\MODULES");
    const std::vector<PlayerRun> runs = testing_support::playerRuns(program.path());
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].folder, (disc.path() / "MODULES").string());
}

TEST_F(PlayerLaunch, APresetThatFailsEndsTheSystem) {
    const struct {
        const char* what;
        const char* folder;
        std::function<void()> before;
        int code;
    } cases[] = {
        {"the folder does not exist", "D:\\MODULES\\NOWHERE", nullptr, 3},
        {"the drive cannot be made current", "\xA5:\\MODULES\\AUTHORS.A-F\\ZOLVIK", nullptr, 15},
        {"the disc was taken out", moduleFolder, [] { host::pc().cdromDevices[0]->eject(); }, 152},
    };
    for (const auto& c : cases) {
        const RunResult result = launch("", c.folder, modulePath, c.before);
        EXPECT_EQ(result.exitCode, c.code) << c.what;
        EXPECT_EQ(result.console, "Erreur d'entrée/sortie " + std::to_string(c.code) + "\n") << c.what;
        // The preset comes before the player is started, so a failure there must leave no run in
        // the log.
        EXPECT_TRUE(testing_support::playerRuns(program.path()).empty()) << c.what;
    }
}

// Started from the CD-ROM drive in a folder that is gone when the player is launched (DOS
// keeps a drive's current directory across a disc change; the host PC goes back to the root
// itself, so the folder is taken away here): the saved folder cannot be entered again, so the
// launch goes back to that drive's root and the player runs. Only when the root fails too is
// it the fatal report.
TEST_F(PlayerLaunch, ASavedFolderThatIsGoneGivesWayToItsDrivesRoot) {
    disc.write("MODULES/GROUPS/OTHER/OTHER.MOD", "module");
    // Only GROUPS is removed; the module's folder beside it stays, so the preset succeeds and the
    // return to the saved folder is the step that fails.
    const fs::path gone = disc.path() / "MODULES/GROUPS";
    const RunResult result = launch("", moduleFolder, modulePath, [gone] {
        platform::changeDirectory("D:\\MODULES\\GROUPS\\OTHER");
        fs::remove_all(gone);
    });
    EXPECT_EQ(result.exitCode, 0) << result.console;
    EXPECT_EQ(result.report, "D:\\ D:\\");
    const std::vector<PlayerRun> runs = testing_support::playerRuns(program.path());
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(fs::path(runs[0].folder), disc.path());
}

TEST_F(PlayerLaunch, ASavedDriveWhoseRootCannotBeEnteredEitherEndsTheSystem) {
    TempFolder other;
    other.write("MODULES/GROUPS/OTHER/OTHER.MOD", "module");
    RunSetup setup;
    setup.programFolder = program.path();
    // The devices follow the order of this list: D: is device 0 and E: device 1. Ejecting E:
    // leaves the preset on D: working, so the error can only come from the way back, where both
    // the saved folder and the root of E: fail.
    setup.cdroms = {{'D', {disc.path()}}, {'E', {other.path()}}};
    setup.body = [] {
        programFolder.assign("C:\\");
        playerSettings.playerProgram.assign("PLAYER.EXE");
        platform::changeDirectory("E:\\MODULES\\GROUPS\\OTHER");
        host::pc().cdromDevices[1]->eject();
        launchPlayer(textOf<255>(moduleFolder), textOf<255>(modulePath));
    };
    const RunResult result = runChild(setup);
    EXPECT_EQ(result.exitCode, 152);
    EXPECT_EQ(result.console, "Erreur d'entrée/sortie 152\n");
    EXPECT_TRUE(testing_support::playerRuns(program.path()).empty());
}

// The fatal report leaves the console as the quit does: the 80x25 colour text mode, with its
// own font, palette and cursor, and the screen cleared before the report.
TEST_F(PlayerLaunch, TheFatalReportGivesBackTheTextMode) {
    RunSetup setup;
    setup.programFolder = program.path();
    setup.cdroms = {{'D', {disc.path()}}};
    setup.body = [] {
        programFolder.assign("C:\\");
        playerSettings.playerProgram.assign("PLAYER.EXE");
        prepareDisplay();
        // Fills the screen first, so that the blank row checked at the end proves the clearing and
        // not merely a screen nothing was drawn on.
        fillBlocks(7);
        launchPlayer(textOf<255>("D:\\MODULES\\NOWHERE"), textOf<255>(modulePath));
    };
    // The report is taken even though the launch ends the system, so it shows the display as the
    // fatal path left it.
    setup.report = [] { return testing_support::displaySetUp(); };
    const RunResult result = runChild(setup);
    EXPECT_EQ(result.exitCode, 3);
    EXPECT_EQ(result.console, "Erreur d'entrée/sortie 3\n");
    EXPECT_EQ(result.report, "cursor 42,0,0");
    EXPECT_EQ(result.text(1, 7, 80), std::string(80, ' '));
    EXPECT_EQ(result.attribute(1, 7), 0x07);
}

TEST_F(PlayerLaunch, APlayerThatCannotStartIsNotReported) {
    // Run by a shell in spite of not being a program that can start, this script would leave a
    // file named "ran".
    program.write("NOTEXEC.EXE", "#!/bin/sh\necho run > ran\n");
    // Unlike a failed preset, a failed start is passed over: exit code 0 and an empty console. The
    // last name gives C:\..\PLAYER.EXE, which must not lead back to the PLAYER.EXE that does stand
    // in C:\.
    for (const char* player : {"MISSING.EXE", "NOTEXEC.EXE", "..\\PLAYER.EXE"}) {
        const RunResult result = launch("", moduleFolder, modulePath, nullptr, player);
        EXPECT_EQ(result.exitCode, 0) << player;
        EXPECT_EQ(result.console, "") << player;
    }
    EXPECT_TRUE(testing_support::playerRuns(program.path()).empty());
    EXPECT_FALSE(fs::exists(program.path() / "ran"));
}

TEST_F(PlayerLaunch, BlanksAndShellCharactersReachThePlayerAsTheyAre) {
    // Only blanks part the arguments, so the tab stays inside the second one. A shell would run
    // the substitution and leave "pwned" in the player's current folder, which is the program
    // folder here.
    launch("-x $(touch\tpwned) ;rm ", moduleFolder, modulePath);
    const std::vector<PlayerRun> runs = testing_support::playerRuns(program.path());
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].arguments[0], "-x");
    EXPECT_EQ(runs[0].arguments[1], "$(touch\tpwned)");
    EXPECT_EQ(runs[0].arguments[2], ";rm");
    EXPECT_FALSE(fs::exists(program.path() / "pwned"));
}

// A DOS path in the tail reaches the player as the host's path: the module's, and one that
// names nothing yet (a file the player is to write) in the program folder.
TEST_F(PlayerLaunch, DosPathsInTheTailReachThePlayerAsHostPaths) {
    launch("-o C:\\OUT.WAV ", moduleFolder, modulePath);
    const std::vector<PlayerRun> runs = testing_support::playerRuns(program.path());
    ASSERT_EQ(runs.size(), 1u);
    ASSERT_EQ(runs[0].arguments.size(), 3u);
    EXPECT_EQ(runs[0].arguments[0], "-o");
    // fs::canonical needs an existing path and OUT.WAV is never written, so the folder is resolved
    // first and the name added after it.
    EXPECT_EQ(fs::path(runs[0].arguments[1]), fs::canonical(program.path()) / "OUT.WAV");
    EXPECT_EQ(fs::path(runs[0].arguments[2]), fs::canonical(disc.path() / "MODULES/AUTHORS.A-F/ZOLVIK/AERODROM.MOD"));
}

}  // namespace
