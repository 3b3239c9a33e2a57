/*
 * Drives start-up in child runs over temporary folders and checks what comes of it: exit code and
 * console message when the catalogue or configuration is absent or too short, or else the globals
 * that hold drive, collection folder, player and program folder. A test writes its files first,
 * then calls start, or fills a RunSetup by hand when it needs keys or a different program path.
 * The globals are read inside the run by startupState, handed over as the report callback, and
 * come back as text in RunResult. The checks search that text for neighbouring fields, so its
 * layout is part of every test on a successful start.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "app/browser_state.h"
#include "app/catalogue.h"
#include "tests/support/child_run.h"
#include "tests/support/player_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

using testing_support::RunResult;
using testing_support::RunSetup;
using testing_support::TempFolder;

// A catalogue of one entry: a path relative to the collection folder, padding, then the title
// closed by ~ before the CR LF. The player test relies on both halves, searching for "aero" and
// expecting the path behind D:\MODULES\AUTHORS.A-F\.
constexpr const char* catalogue = "ZOLVIK\\AERODROM.MOD                   Aerodrome~\r\n";

// The state start-up leaves for the rest of the run, as text.
std::string startupState() {
    // Order and punctuation matter, as the tests match runs of fields such as "drive=4 folder=E:\"
    // and compare the drive at position 0. The brackets make leading and trailing spaces show, so
    // "-q " can be told from "-q".
    std::string state = "drive=" + std::to_string(cdDrive) + " folder=" + collectionFolder[0].cString() + " program=[" +
                        playerSettings.playerProgram.cString() + "] options=[" +
                        playerSettings.playerOptions.cString() +
                        "] programFolder=" + std::string(programFolder.chars, programFolder.length);
    return state;
}

RunResult start(const TempFolder& folder,
                std::vector<std::pair<char, std::vector<std::filesystem::path>>> cdroms = {}) {
    // No keys are set, so a start that succeeds goes on to its first key read and ends there with
    // exit code 255, which sets it apart from the code 1 of a start-up message.
    RunSetup setup;
    setup.programFolder = folder.path();
    setup.cdroms = std::move(cdroms);
    setup.report = startupState;
    return runChild(setup);
}

TEST(Startup, MessagesEndWithExitCodeOne) {
    // The "neither file" case fixes the order of the checks: with both files absent, the
    // catalogue's message is the one that appears.
    const struct {
        const char* what;
        const char* catalogueFile;  // null: no file
        // Null means no file here too, while "" still writes a file, one of zero bytes, and leads
        // to a different message.
        const char* configuration;
        const char* message;
    } cases[] = {
        {"no catalogue", nullptr, "P.EXE\r\n-x\r\n", "Base de données VORLANDA.DAT introuvable\n"},
        {"neither file", nullptr, nullptr, "Base de données VORLANDA.DAT introuvable\n"},
        {"no configuration", catalogue, nullptr, "Fichier config VORLANDA.CFG introuvable\n"},
        {"configuration of zero bytes", catalogue, "", "Le fichier CFG est vide\n"},
        {"configuration opening with Ctrl-Z", catalogue, "\x1AP.EXE\r\n-x\r\n", "Le fichier CFG est vide\n"},
        {"one line with CR LF", catalogue, "P.EXE\r\n", "Le fichier CFG est incomplet\n"},
        {"one line without line end", catalogue, "P.EXE", "Le fichier CFG est incomplet\n"},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        if (c.catalogueFile) folder.write("VORLANDA.DAT", c.catalogueFile);
        if (c.configuration) folder.write("VORLANDA.CFG", c.configuration);
        const RunResult result = start(folder);
        EXPECT_EQ(result.exitCode, 1) << c.what;
        EXPECT_EQ(result.console, c.message) << c.what;
        // Written on the console at its cursor, before any screen of the system.
        EXPECT_EQ(result.text(1, 1, 5), std::string(c.message).substr(0, 5)) << c.what;
        // Light grey on black, the usual text-mode attribute.
        EXPECT_EQ(result.attribute(1, 1), 0x07) << c.what;
    }
}

// A FIFO in place of either file is a missing file, at once, not a wait for a writer.
TEST(Startup, ANamedPipeIsNoFile) {
    const struct {
        const char* fifo;
        const char* message;
    } cases[] = {
        {"VORLANDA.DAT", "Base de données VORLANDA.DAT introuvable\n"},
        {"VORLANDA.CFG", "Fichier config VORLANDA.CFG introuvable\n"},
    };
    // Both files are written in good order and just one is then replaced, so the message can come
    // only from the FIFO.
    for (const auto& c : cases) {
        TempFolder folder;
        folder.write("VORLANDA.DAT", catalogue);
        folder.write("VORLANDA.CFG", "P.EXE\r\n-x\r\n");
        // mkfifo fails on a name that exists, so the regular file has to go first.
        std::filesystem::remove(folder.path() / c.fifo);
        ASSERT_EQ(mkfifo((folder.path() / c.fifo).c_str(), 0644), 0);
        const RunResult result = start(folder);
        EXPECT_EQ(result.exitCode, 1) << c.fifo;
        EXPECT_EQ(result.console, c.message) << c.fifo;
    }
}

TEST(Startup, ConfigurationLinesAreTakenAsTheyAre) {
    // As long as a line can be kept, which leaves no room for the space that shorter options get
    // at their end.
    const std::string line255(255, 'o');
    // The program line is kept with its own spaces, while the options line gains one space behind
    // it: "-q -v" becomes "-q -v " and an empty line becomes " ". A third line is not looked at.
    const struct {
        std::string configuration;
        std::string program, options;
    } cases[] = {
        {"PLAYER.EXE\r\n-q -v\r\n", "PLAYER.EXE", "-q -v "},
        {"PLAYER.EXE\r\n\r\n", "PLAYER.EXE", " "},
        {" spaced \r\n\r\n", " spaced ", " "},
        {"PLAYER.EXE\r\n" + line255 + "\r\n", "PLAYER.EXE", line255},
        {"PLAYER.EXE\r\nopts\r\nthird line\x1A\r\n", "PLAYER.EXE", "opts "},
    };
    for (const auto& c : cases) {
        TempFolder folder;
        folder.write("VORLANDA.DAT", catalogue);
        folder.write("VORLANDA.CFG", c.configuration);
        const RunResult result = start(folder);
        EXPECT_EQ(result.exitCode, 255) << "the run ends at its first key read";
        EXPECT_NE(result.report.find("program=[" + c.program + "]"), std::string::npos) << result.report;
        EXPECT_NE(result.report.find("options=[" + c.options + "]"), std::string::npos) << result.report;
    }
}

TEST(Startup, TheLastCdRomDriveThatAnswersWins) {
    TempFolder folder;
    folder.write("VORLANDA.DAT", catalogue);
    folder.write("VORLANDA.CFG", "P.EXE\r\n\r\n");
    TempFolder disc;
    // Drives B: to Z: are asked, A: never.
    const struct {
        std::vector<char> letters;
        const char* drive;
    } cases[] = {
        {{'A'}, "drive=100 "}, {{'B'}, "drive=1 "}, {{'Z'}, "drive=25 "}, {{'D', 'E'}, "drive=4 "}, {{}, "drive=100 "}};
    for (const auto& c : cases) {
        std::vector<std::pair<char, std::vector<std::filesystem::path>>> cdroms;
        for (char letter : c.letters) cdroms.push_back({letter, {disc.path()}});
        const RunResult result = start(folder, cdroms);
        // The space at the end of the expected text is needed: without it "drive=1" would also
        // match "drive=100".
        EXPECT_EQ(result.report.substr(0, std::string(c.drive).size()), c.drive) << result.report;
    }
    const RunResult two = start(folder, {{'D', {disc.path()}}, {'E', {disc.path()}}});
    EXPECT_NE(two.report.find("drive=4 folder=E:\\MODULES\\AUTHORS.A-F\\"), std::string::npos) << two.report;
    EXPECT_NE(two.report.find("programFolder=C:\\"), std::string::npos) << two.report;

    // No CD-ROM drive is not an error. The folder's letter is still worked out as 'A' plus the
    // drive number, 65 + 100 = 165, which is the A5h expected here.
    const RunResult none = start(folder);
    EXPECT_NE(none.report.find("drive=100 folder=\xA5:\\MODULES\\AUTHORS.A-F\\"), std::string::npos) << none.report;
    EXPECT_EQ(none.console, "");
}

// Started as C:\PROG\QUORVIST.EXE from C:\, the system finds its catalogue, its configuration
// and its player in C:\PROG\.
TEST(Startup, FilesAreTakenFromTheProgramsOwnFolder) {
    TempFolder drive, disc;
    drive.write("PROG/VORLANDA.DAT", catalogue);
    drive.write("PROG/VORLANDA.CFG", "PLAYER.EXE\r\n-q\r\n");
    // Decoys in the root: had start-up read these instead, the program would not be PLAYER.EXE.
    drive.write("VORLANDA.DAT", "");
    drive.write("VORLANDA.CFG", "OTHER.EXE\r\n\r\n");
    testing_support::installRecordingPlayer(drive.path() / "PROG");
    disc.write("MODULES/AUTHORS.A-F/ZOLVIK/AERODROM.MOD", "module");
    // Filled by hand because start takes neither keys nor a program path of its own.
    RunSetup setup;
    setup.programFolder = drive.path();
    setup.cdroms = {{'D', {disc.path()}}};
    setup.configure = [](host::Pc& machine) { machine.ownPath = "C:\\PROG\\QUORVIST.EXE"; };
    setup.keys = "\\raero\\r\\r";  // a search, then Enter on the hit
    setup.report = startupState;
    const RunResult result = runChild(setup);
    EXPECT_EQ(result.console, "");
    EXPECT_NE(result.report.find("program=[PLAYER.EXE] options=[-q ] programFolder=C:\\PROG\\"), std::string::npos)
        << result.report;
    const auto runs = testing_support::playerRuns(drive.path() / "PROG");
    // Stops the test here if the player did not run exactly once, since runs[0] is read next.
    ASSERT_EQ(runs.size(), 1u);
    // The tail is options, collection folder and catalogue path joined as they are. The space
    // between "-q" and "D:" is the one start-up put behind the options.
    EXPECT_EQ(runs[0].tail, "-q D:\\MODULES\\AUTHORS.A-F\\ZOLVIK\\AERODROM.MOD");
}

}  // namespace
