// What an owner meets first, run as the program: the installed samples with our player pass
// --check, options it would refuse are named, and a run without a CD-ROM drive says so on
// stderr before anything.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>

#include "tests/support/spawned_program.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using testing_support::contentOf;
using testing_support::TempFolder;

struct Outcome {
    int code = -1;
    std::string output, errors;
};

Outcome run(const std::vector<std::string>& arguments, const TempFolder& work) {
    std::vector<std::string> words = {QUORVISTA_PROGRAM, "--no-config"};
    words.insert(words.end(), arguments.begin(), arguments.end());
    // Our player found through PATH, as an installed one is.
    const std::string path = fs::path(QUORVISTA_PLAY).parent_path().string() + ":/usr/bin:/bin";
    Outcome result;
    result.code =
        testing_support::runProgram({words,
                                     {{"PATH", path}, {"HOME", work.path().string()}, {"XDG_CONFIG_HOME", ""}},
                                     work.path() / "output.txt",
                                     work.path() / "errors.txt"});
    result.output = contentOf(work.path() / "output.txt");
    result.errors = contentOf(work.path() / "errors.txt");
    return result;
}

// The sample folder as installed, copied into a program folder beside the disc its
// catalogue names.
struct SampleCollection {
    TempFolder folder, work;
    fs::path program = folder.path() / "program";
    fs::path disc = folder.path() / "disc1";
    SampleCollection() {
        fs::create_directories(program);
        for (const char* name : {"PLAYER.SH", "VORLANDA.CFG", "VORLANDA.DAT"})
            fs::copy_file(fs::path(QUORVISTA_SAMPLES) / name, program / name);
        for (const char* module :
             {"ZOLVIK/AERODROM.MOD", "ZOLVIK/SKYLINE.MOD", "BRANDT.K/ECHOES.MOD", "CORVAL/DRIFT.MOD"})
            folder.write(std::string("disc1/MODULES/AUTHORS.A-F/") + module, "M.K.");
    }
};

TEST(OwnerStart, TheSamplesPassTheCheckWithOurPlayer) {
    SampleCollection collection;
    const Outcome check =
        run({"--check", "--cdrom", "D=" + collection.disc.string(), collection.program.string()}, collection.work);
    EXPECT_EQ(check.code, 0) << check.output << check.errors;
    EXPECT_NE(check.output.find("ok: VORLANDA.CFG: the player PLAYER.SH with the options \"\""), std::string::npos)
        << check.output;
    EXPECT_EQ(check.output.find("PROBLEM"), std::string::npos) << check.output;

    // The options of another player, where ours is started: the line that gives them is named.
    collection.folder.write("program/VORLANDA.CFG", "PLAYER.SH\r\n--ui --progress --meters\r\n");
    const Outcome refused =
        run({"--check", "--cdrom", "D=" + collection.disc.string(), collection.program.string()}, collection.work);
    EXPECT_EQ(refused.code, 1);
    EXPECT_NE(refused.output.find("line 2 of VORLANDA.CFG gives it \"--ui --progress --meters\""), std::string::npos)
        << refused.output;
    // A run says so at start, in one line.
    const Outcome started = run(
        {"--ui", "headless", "--keys", "\\e", "--cdrom", "D=" + collection.disc.string(), collection.program.string()},
        collection.work);
    EXPECT_EQ(started.errors,
              "quorvista: the player quorvista-play will refuse the options it is given, at every play; quorvista "
              "--check with the same options says what to mend\n");
}

TEST(OwnerStart, WithoutACdromDriveOneLineSaysWhy) {
    SampleCollection collection;
    const Outcome plain = run({"--ui", "headless", "--keys", "\\e", collection.program.string()}, collection.work);
    EXPECT_EQ(plain.code, 0) << plain.errors;
    EXPECT_EQ(plain.errors,
              "quorvista: no CD-ROM drive given: the system asks for a disc at every play and never finds one; give "
              "one with --cdrom D=FOLDER (or an ISO image, a cue sheet, /dev/sr0) on the command line or as a line of "
              "the configuration file " +
                  collection.work.path().string() + "/.config/quorvista/config\n");
    const Outcome withDrive = run(
        {"--ui", "headless", "--keys", "\\e", "--cdrom", "D=" + collection.disc.string(), collection.program.string()},
        collection.work);
    EXPECT_EQ(withDrive.code, 0) << withDrive.errors;
    EXPECT_EQ(withDrive.errors, "");
}

}  // namespace
