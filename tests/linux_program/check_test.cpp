#include "linux_program/check.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "linux_program/demo_collection/demo_collection.h"
#include "linux_program/setup.h"
#include "linux_program/shell_path.h"
#include "tests/support/child_run.h"
#include "tests/support/disc_images.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using testing_support::catalogueLine;
using testing_support::TempFolder;

// A program folder with a player and a three-line catalogue, and disc 1 with the modules of
// those lines.
struct Collection {
    // This member must stay first: the two paths below are made from it, and members are
    // initialised in the order of their declaration.
    TempFolder folder;
    fs::path program = folder.path() / "program";
    fs::path disc = folder.path() / "disc1";
    Collection() {
        folder.write("program/VORLANDA.CFG", "PLAYER.SH\r\n-q\r\n");
        folder.write("program/PLAYER.SH", "#!/bin/sh\n");
        // Without the execute bit the check would report the player, and no case could start from
        // a sound folder.
        fs::permissions(program / "PLAYER.SH", fs::perms(0755));
        folder.write("program/VORLANDA.DAT", catalogueLine("ZOLVIK\\AERODROM.MOD", "Aerodrome") +
                                                 catalogueLine("ZOLVIK\\BLUE.MOD", "Blue") +
                                                 catalogueLine("ADLER\\CITY.MOD", "City"));
        // Four bytes are enough for a module here: the check passes these files as they are.
        for (const char* module : {"ZOLVIK/AERODROM.MOD", "ZOLVIK/BLUE.MOD", "ADLER/CITY.MOD"})
            folder.write(std::string("disc1/MODULES/AUTHORS.A-F/") + module, "M.K.");
    }
};

// Runs the check in a child (it sets up the PC) and tests what it said there.
void expectCheck(const fs::path& program, const std::vector<std::string>& discs, int code,
                 const std::vector<std::string>& findings, const std::vector<std::string>& absent = {}) {
    testing_support::inChild([&] {
        host::Options options;
        options.programFolder = program.string();
        if (!discs.empty()) options.cdroms.push_back({'D', discs, ""});
        std::string error;
        ASSERT_TRUE(host::configureDrives(host::pc(), options, error)) << error;
        char* buffer = nullptr;
        size_t size = 0;
        std::FILE* out = open_memstream(&buffer, &size);
        const int got = host::checkCollection(host::pc(), options, out, nullptr);
        std::fclose(out);
        const std::string text(buffer, size);
        std::free(buffer);
        EXPECT_EQ(got, code) << text;
        for (const std::string& finding : findings)
            EXPECT_NE(text.find(finding), std::string::npos) << "not said: " << finding << "\nin:\n" << text;
        for (const std::string& finding : absent)
            EXPECT_EQ(text.find(finding), std::string::npos) << "said: " << finding << "\nin:\n" << text;
    });
}

// Every case here must end with exit code 1. The findings need not be the whole report; where
// something must not be said as well, it goes into absent.
TEST(Check, SaysWhatIsWrongAndHowToMendIt) {
    const struct {
        const char* what;
        std::function<void(Collection&)> change;
        std::vector<std::string> findings;
        std::vector<std::string> absent = {};
    } cases[] = {
        {"a configuration with LF line ends",
         [](Collection& c) { c.folder.write("program/VORLANDA.CFG", "PLAYER.SH\n-q\n"); },
         {"PROBLEM: VORLANDA.CFG has Linux line ends (LF alone, first on line 1)", "to mend: unix2dos '",
          "note: its lines are looked at once their ends are mended", "1 problem found."}},
        {"a catalogue with LF line ends",
         [](Collection& c) {
             // Written by hand because catalogueLine ends its lines in CR LF. The path is padded
             // to 38 columns and the title ends in '~', so the line ends are the only thing wrong.
             // One problem is counted, since the lines are not looked at until their ends are
             // mended.
             c.folder.write("program/VORLANDA.DAT",
                            "ZOLVIK\\AERODROM.MOD                   Aerodrome~\n"
                            "ZOLVIK\\BLUE.MOD                       Blue~\n");
         },
         {"PROBLEM: VORLANDA.DAT has Linux line ends (LF alone, first on line 1)",
          "note: its lines are looked at once their ends are mended", "1 problem found."}},
        {"a title in UTF-8",
         [](Collection& c) {
             // C3 A2 is one accented letter in UTF-8. Nothing else in the file is outside ASCII,
             // so the whole file can be converted, and iconv is the advice. In such a literal the
             // letter after an escape must not be a hexadecimal digit, or it would become part of
             // the escape.
             c.folder.write("program/VORLANDA.DAT", catalogueLine("ZOLVIK\\AERODROM.MOD", "Aerodrome") +
                                                        catalogueLine("ZOLVIK\\BLUE.MOD", "Ch\xC3\xA2teau") +
                                                        catalogueLine("ADLER\\CITY.MOD", "City"));
         },
         {"PROBLEM: VORLANDA.DAT is written in UTF-8 (line 2)", "to mend: iconv -f UTF-8 -t CP437 '"}},
        {"a title in UTF-8 amid code page 437 ones",
         [](Collection& c) {
             c.folder.write("program/VORLANDA.DAT",
                            catalogueLine("ZOLVIK\\AERODROM.MOD", "K\x94nig") +
                                catalogueLine("ZOLVIK\\BLUE.MOD", "Ch\xC3\xA2teau") +
                                catalogueLine("ADLER\\CITY.MOD", "Caf\xC3\xA9 \xC3\xA9t\xC3\xA9"));
         },
         {"PROBLEM: VORLANDA.DAT holds UTF-8 characters amid its code page 437 text (lines 2, 3)",
          "to mend: write those lines again in code page 437"}},
        {"a player that is not there",
         [](Collection& c) { c.folder.write("program/VORLANDA.CFG", "NOPE.SH\r\n-q\r\n"); },
         {"PROBLEM: the player \"NOPE.SH\" (line 1 of VORLANDA.CFG) is not a file in "}},
        {"a player that is not executable",
         [](Collection& c) { fs::permissions(c.program / "PLAYER.SH", fs::perms(0644)); },
         {"PROBLEM: the player ", "PLAYER.SH is not executable", "to mend: chmod +x '"}},
        {"an empty configuration",
         [](Collection& c) { c.folder.write("program/VORLANDA.CFG", ""); },
         {"PROBLEM: VORLANDA.CFG is empty"}},
        {"no configuration",
         [](Collection& c) { fs::remove(c.program / "VORLANDA.CFG"); },
         {"PROBLEM: there is no VORLANDA.CFG in "}},
        {"no catalogue",
         [](Collection& c) { fs::remove(c.program / "VORLANDA.DAT"); },
         {"PROBLEM: there is no VORLANDA.DAT in "}},
        {"lines not in the catalogue's form",
         [](Collection& c) {
             c.folder.write("program/VORLANDA.DAT",
                            catalogueLine("ZOLVIK\\AERODROM.MOD", "Aerodrome") + catalogueLine("BLUE.MOD", "Blue") +
                                "\r\n" + catalogueLine("ZOLVIK\\LONGNAME1.MOD", "Long") +
                                catalogueLine("ZOLVIK\\X.XM", "Other") + catalogueLine("ZOLVIK\\Y.MOD", "A: B") +
                                "ZOLVIK\\Z.MOD  Short~\r\n" + catalogueLine(" ZOLVIK\\W.MOD", "Indented"));
         },
         {"VORLANDA.DAT: 7 of its 8 lines not in the catalogue's form:",
          "line 2: columns 1-38 do not hold FOLDER\\FILE.MOD", "line 3: it is empty",
          "line 4: the module's file name is not 1 to 8 characters and .MOD",
          "line 5: the module's file name does not end in .MOD",
          "line 6: the title holds a '\\' or ':', which moves the author and file name into it", "and 2 more"}},
        {"modules missing from their disc",
         [](Collection& c) {
             // AERODROM stays, so the folder is still known as disc 1 and the two others are
             // reported as missing from it.
             fs::remove(c.disc / "MODULES/AUTHORS.A-F/ZOLVIK/BLUE.MOD");
             fs::remove(c.disc / "MODULES/AUTHORS.A-F/ADLER/CITY.MOD");
         },
         {"PROBLEM: disc 1 in ", " lacks 2 of its 3 modules:", "line 2: MODULES\\AUTHORS.A-F\\ZOLVIK\\BLUE.MOD",
          "line 3: MODULES\\AUTHORS.A-F\\ADLER\\CITY.MOD"}},
        {"a module that is a link leading out of its disc, with the same name in small letters beside it",
         [](Collection& c) {
             const fs::path zolvik = c.disc / "MODULES/AUTHORS.A-F/ZOLVIK";
             c.folder.write("elsewhere/BLUE.MOD", "M.K.");
             fs::rename(zolvik / "BLUE.MOD", zolvik / "blue.mod");
             fs::create_symlink(c.folder.path() / "elsewhere/BLUE.MOD", zolvik / "BLUE.MOD");
         },
         {" lacks 1 of its 3 modules:", "line 2: MODULES\\AUTHORS.A-F\\ZOLVIK\\BLUE.MOD"},
         {"line 1:"}},
        {"an author's folder that is a link leading out of its disc",
         [](Collection& c) {
             // Here the link is one level higher, on the folder. CITY.MOD can still be reached
             // through it on the host, yet it must count as missing.
             const fs::path adler = c.disc / "MODULES/AUTHORS.A-F/ADLER";
             fs::rename(adler, c.folder.path() / "ADLER");
             fs::create_symlink(c.folder.path() / "ADLER", adler);
         },
         {" lacks 1 of its 3 modules:", "line 3: MODULES\\AUTHORS.A-F\\ADLER\\CITY.MOD"}},
        {"a folder that is no disc",
         [](Collection& c) { fs::remove_all(c.disc / "MODULES"); },
         {"holds none of the four discs: it has none of MODULES\\AUTHORS.A-F\\ZOLVIK\\AERODROM.MOD (disc 1)",
          "nor any of the folders MODULES\\AUTHORS.A-F, MODULES\\AUTHORS.G-Q"}},
        {"a disc without its probe module",
         [](Collection& c) { fs::remove_all(c.disc / "MODULES/AUTHORS.A-F/ZOLVIK"); },
         {"holds MODULES\\AUTHORS.A-F, but random play cannot tell it for disc 1: it looks for the module "
          "MODULES\\AUTHORS.A-F\\ZOLVIK\\AERODROM.MOD, which is not there",
          "lacks 2 of its 3 modules:", "line 1: MODULES\\AUTHORS.A-F\\ZOLVIK\\AERODROM.MOD",
          "line 2: MODULES\\AUTHORS.A-F\\ZOLVIK\\BLUE.MOD", "2 problems found."}},
        {"a player script whose player is not installed",
         [](Collection& c) {
             c.folder.write("program/PLAYER.SH",
                            "#!/bin/sh\n# plays one module\nexec no-such-player-here --quiet \"$@\"\n");
         },
         {"PROBLEM: the player PLAYER.SH runs no-such-player-here (line 3: exec), which is not installed (not in "
          "PATH)",
          "to mend: install that program, or change '"},
         {"ok: VORLANDA.CFG"}},
        {"a player script for a shell that is not there",
         [](Collection& c) { c.folder.write("program/PLAYER.SH", "#!/no/such/shell\nexec sh\n"); },
         {"PROBLEM: the player PLAYER.SH is a script for /no/such/shell, which is not there or not executable"}},
        {"a LF alone inside a catalogue of CR LF lines",
         [](Collection& c) {
             c.folder.write("program/VORLANDA.DAT", catalogueLine("ZOLVIK\\AERODROM.MOD", "Aerodrome") +
                                                        catalogueLine("ZOLVIK\\BLUE.MOD", "Bl\nue") +
                                                        catalogueLine("ADLER\\CITY.MOD", "City"));
         },
         {"PROBLEM: VORLANDA.DAT has a LF without its CR inside line 2 (as the system counts lines, at CR)",
          "to mend: remove that LF", "ok: " /* the lines are still looked at */, "is disc 1, with all its 3 modules"}},
        {"a FIFO for a configuration",
         [](Collection& c) {
             // The old file has to go first, since mkfifo fails on a name that exists. Opening a
             // FIFO for reading normally waits for a writer, so a check that opened it before
             // looking at its kind would hang this test instead of failing it.
             fs::remove(c.program / "VORLANDA.CFG");
             ASSERT_EQ(mkfifo((c.program / "VORLANDA.CFG").c_str(), 0644), 0);
         },
         {"PROBLEM: VORLANDA.CFG (", ") is a FIFO, not a file"}},
        {"a FIFO for a catalogue",
         [](Collection& c) {
             fs::remove(c.program / "VORLANDA.DAT");
             ASSERT_EQ(mkfifo((c.program / "VORLANDA.DAT").c_str(), 0644), 0);
         },
         {"PROBLEM: VORLANDA.DAT (", ") is a FIFO, not a file"}},
        {"a Ctrl-Z inside the catalogue",
         [](Collection& c) {
             c.folder.write("program/VORLANDA.DAT", catalogueLine("ZOLVIK\\AERODROM.MOD", "Aerodrome") + "\x1A" +
                                                        catalogueLine("ZOLVIK\\BLUE.MOD", "Blue"));
         },
         {"PROBLEM: VORLANDA.DAT has a Ctrl-Z (character 26) on line 2, which ends the file"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new collection for each case, so that one change cannot show in the next. The change
        // is made before expectCheck configures the drives.
        Collection collection;
        c.change(collection);
        expectCheck(collection.program, {collection.disc.string()}, 1, c.findings, c.absent);
    }
}

// A small catalogue of a person's own is sound: its lines' numbers put them all on disc 1.
TEST(Check, AShortCatalogueIsANote) {
    Collection collection;
    expectCheck(collection.program, {collection.disc.string()}, 0,
                {"ok: VORLANDA.CFG: the player PLAYER.SH with the options \"-q\"",
                 "note: VORLANDA.DAT has 3 lines, the collection's 12238: a line's number alone tells its disc "
                 "(1-2850 disc 1, 2851-6152 disc 2, 6153-9741 disc 3, 9742-12238 disc 4); it has no line for disc "
                 "2, 3, 4",
                 "ok: " + collection.disc.string() + " is disc 1, with all its 3 modules", "All is well."},
                {"PROBLEM", "Linux line ends", "UTF-8", "lacks"});
}

// Options our player refuses, from line 2 of VORLANDA.CFG or from the script that starts it;
// what it takes passes.
TEST(Check, OptionsOurPlayerRefusesAreNamed) {
    const std::string play = QUORVISTA_PLAY;
    const struct {
        std::string script;  // PLAYER.SH; "" for a copy of our player itself
        std::string options;
        std::string problem;  // "" for none
    } cases[] = {
        {"#!/bin/sh\nexec " + play + " \"$@\"\n", "", ""},
        {"#!/bin/sh\nexec " + play + " \"$@\"\n", "--render /tmp/x.wav", ""},
        {"#!/bin/sh\nexec " + play + " \"$@\"\n", "--ui --progress --meters",
         "PROBLEM: the player is quorvista-play, started by PLAYER.SH (line 2), which takes the module alone; line 2 "
         "of VORLANDA.CFG gives it \"--ui --progress --meters\": it would print its usage and end with exit code 2 "
         "at every play\n    to mend: leave line 2 of VORLANDA.CFG empty"},
        {"#!/bin/sh\n# ours\n\nexec " + play + " -q \"$@\"\n", "",
         "PROBLEM: the player is quorvista-play, started by PLAYER.SH (line 4), which takes the module alone; "
         "PLAYER.SH (line 4) gives it \"-q\": it would print its usage and end with exit code 2 at every play\n"
         "    to mend: give it the module alone: exec quorvista-play \"$@\""},
        // The words before "$@" are not all plain: what they give cannot be told.
        {"#!/bin/sh\nexec " + play + " --render \"$1.wav\" \"$@\"\n", "", ""},
        {"#!/bin/sh\nexec " + play + " --render \"$@\"\n", "-v -w",
         "line 2 of VORLANDA.CFG gives it \"-v -w\", and PLAYER.SH (line 2) gives it \"--render\""},
        {"", "-q",
         "PROBLEM: the player is quorvista-play, which takes the module alone; line 2 of VORLANDA.CFG gives "
         "it \"-q\""},
        {"", "", ""},
        // Another player's options are its own business.
        {"#!/bin/sh\nexec sleep 1\n", "", ""},
        {"#!/bin/sh\nexec /bin/true --ui \"$@\"\n", "--ui --progress", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script + c.options);
        Collection collection;
        const fs::path player = collection.program / "PLAYER.SH";
        if (c.script.empty()) {
            fs::remove(player);
            fs::copy_file(play, collection.program / "quorvista-play");
        } else {
            collection.folder.write("program/PLAYER.SH", c.script);
        }
        collection.folder.write("program/VORLANDA.CFG",
                                (c.script.empty() ? "quorvista-play\r\n" : "PLAYER.SH\r\n") + c.options + "\r\n");
        if (c.problem.empty())
            expectCheck(collection.program, {collection.disc.string()}, 0, {"ok: VORLANDA.CFG"}, {"PROBLEM"});
        else
            expectCheck(collection.program, {collection.disc.string()}, 1, {c.problem, "1 problem found."},
                        {"ok: VORLANDA.CFG"});
    }
}

// Without a drive every play would ask for a disc for good: a problem, with where to give one.
TEST(Check, NoDriveGivenIsSaid) {
    Collection collection;
    expectCheck(collection.program, {}, 1,
                {"PROBLEM: no CD-ROM drive given: the system asks for a disc at every play and never finds one",
                 "to mend: give one with --cdrom D=FOLDER (or an ISO image, a cue sheet, /dev/sr0) on the command "
                 "line or as a line of ",
                 "1 problem found."},
                {"All is well"});
}

// A drive that cannot be used names the line of the configuration file that gave it.
TEST(Check, ADriveOfTheConfigurationFileNamesItsLine) {
    Collection collection;
    const struct {
        host::DriveOption cdrom;
        std::string error;
    } cases[] = {
        {{'D', {"/no/such.iso"}, "/home/me/config, line 4"},
         "/home/me/config, line 4: no such folder or disc image: /no/such.iso"},
        {{'D', {"/no/$HOMES/x"}, "/home/me/config, line 2"},
         std::string("/home/me/config, line 2: no such folder or disc image: /no/$HOMES/x (of the shell's forms, a "
                     "configuration file takes ") +
             host::shellPathForms + ")"},
        {{'D', {collection.disc.string(), "/b"}, ""}, "no such folder or disc image: /b"},
    };
    for (const auto& c : cases)
        testing_support::inChild([&] {
            host::Options options;
            options.programFolder = collection.program.string();
            options.cdroms.push_back(c.cdrom);
            std::string error;
            EXPECT_FALSE(host::configureDrives(host::pc(), options, error));
            EXPECT_EQ(error, c.error);
        });
}

// An image is read as the system reads it: its missing modules are found there too.
TEST(Check, ADiscImageIsLookedInto) {
    Collection collection;
    // The module is removed before the image is made, so that the image lacks it too. The image's
    // path then takes the place of a disc folder in the drive.
    fs::remove(collection.disc / "MODULES/AUTHORS.A-F/ADLER/CITY.MOD");
    const fs::path image = testing_support::makeImage(collection.disc, collection.folder.path() / "disc1.iso",
                                                      testing_support::ImageKind::rockRidge);
    expectCheck(collection.program, {image.string()}, 1,
                {"PROBLEM: disc 1 in " + image.string() + " lacks 1 of its 3 modules:",
                 "line 3: MODULES\\AUTHORS.A-F\\ADLER\\CITY.MOD"});
}

// How each kind of image serves: Rock Ridge and Joliet names the Linux program alone, plain
// names as the writer changed them neither (and the check says why), names kept for both.
TEST(Check, EachKindOfImageIsSaidToServeWhatItServes) {
    const struct {
        testing_support::ImageKind kind;
        int code;
        std::vector<std::string> findings, absent;
    } cases[] = {
        {testing_support::ImageKind::rockRidge,
         0,
         {"note: this image serves the Linux program only: the DOS build and DOSBox read plain ISO 9660 names, which "
          "differ from the names read here in ",
          "disc1.iso (1 name: MODULES/AUTHORS.A-F); for DOS too, make it with genisoimage -R -J -relaxed-filenames",
          "All is well for the Linux program; the images serve it only (the DOS build and DOSBox cannot read their "
          "names)."},
         {"PROBLEM", "All is well.\n"}},
        {testing_support::ImageKind::writersPrimaryNames,
         1,
         {"disc1.iso holds none of the four discs as the system names their files: it was made without Rock Ridge or "
          "Joliet names, and its writer changed the names to its rules for plain ISO 9660 names: it has "
          "MODULES\\AUTHORS.A_F for MODULES\\AUTHORS.A-F",
          "to mend: make the image again from the disc's folder with genisoimage -R -J -relaxed-filenames"},
         {"serves the Linux program only"}},
        {testing_support::ImageKind::primaryNames,
         0,
         {"is disc 1, with all its 3 modules", "All is well.\n"},
         {"serves"}},
    };
    for (const auto& c : cases) {
        Collection collection;
        const fs::path image =
            testing_support::makeImage(collection.disc, collection.folder.path() / "disc1.iso", c.kind);
        expectCheck(collection.program, {image.string()}, c.code, c.findings, c.absent);
    }
}

// A cue sheet as a ripper on another system writes it is read, and the check says how.
TEST(Check, HowACueSheetWasReadIsSaid) {
    Collection collection;
    const fs::path cue = testing_support::makeImage(collection.disc, collection.folder.path() / "disc1.iso",
                                                    testing_support::ImageKind::rawCueSheet);
    std::ofstream(cue) << "FILE \"C:\\Rips\\DISC1.BIN\" BINARY\r\n  TRACK 01 MODE1/2048\r\n    INDEX 01 00:00:00\r\n";
    const std::string bin = (collection.folder.path() / "disc1.bin").string();
    expectCheck(collection.program, {cue.string()}, 0,
                {"note: " + cue.string() +
                     ": the cue sheet names \"C:\\Rips\\DISC1.BIN\", a path of another system: read " + bin +
                     ", the file of its last part beside the cue sheet; the cue sheet says MODE1/2048, but "
                     "disc1.bin holds raw 2352-byte sectors (MODE1/2352): read as such",
                 "is disc 1, with all its 3 modules"});
}

// The full-sized counterpart of the small collection: 2850 + 3302 + 3589 + 2497 modules make up
// the 12238 lines of the catalogue, and each disc must hold its whole share.
TEST(Check, TheDemoCollectionIsWell) {
    TempFolder folder;
    std::string error;
    ASSERT_TRUE(demo::writeCollection(folder.path(), demo::standardSeed, nullptr, error)) << error;
    // The second line is empty: a player without options is sound as well.
    folder.write("VORLANDA.CFG", "PLAYER.SH\r\n\r\n");
    folder.write("PLAYER.SH", "#!/bin/sh\n");
    fs::permissions(folder.path() / "PLAYER.SH", fs::perms(0755));
    std::vector<std::string> discs;
    for (const char* disc : {"DISC1", "DISC2", "DISC3", "DISC4"}) discs.push_back((folder.path() / disc).string());
    expectCheck(folder.path(), discs, 0,
                {"is disc 1, with all its 2850 modules", "is disc 2, with all its 3302 modules",
                 "is disc 3, with all its 3589 modules", "is disc 4, with all its 2497 modules", "All is well."},
                {"PROBLEM"});
}

TEST(Check, OneLineAtStartUpWhenTheConfigurationWillNotWork) {
    const struct {
        std::string configuration;
        unsigned playerMode;
        std::string warning;
    } cases[] = {
        {"PLAYER.SH\r\n-q\r\n", 0755, ""},
        {"PLAYER.SH\n-q\n", 0755, "VORLANDA.CFG has Linux line ends (LF)"},
        {"NOPE.SH\r\n-q\r\n", 0755, "the player NOPE.SH of VORLANDA.CFG cannot be started"},
        {"PLAYER.SH\r\n-q\r\n", 0644, "the player PLAYER.SH of VORLANDA.CFG cannot be started"},
        {std::string("PLA\0YER.SH\r\n-q\r\n", 15), 0755, "the player PLA\\x00YER.SH of VORLANDA.CFG cannot be started"},
        {"", 0755, ""},  // the system says this one itself
        // Line 1 as the system reads it: the file ends at its first Ctrl-Z, a line at its CR.
        {"\x1APLAYER.SH\r\n", 0755, ""},
        {"PLAYER.SH\x1A\r\n-q\r\n", 0755, ""},
        {"NOPE.SH\x1APLAYER.SH\r\n", 0755, "the player NOPE.SH of VORLANDA.CFG cannot be started"},
        {"\r\nPLAYER.SH\r\n", 0755, "the player  of VORLANDA.CFG cannot be started"},
        {"PLAYER.SH", 0755, ""},
        {"PLAYER.SH" + std::string(300, ' ') + "\r\n", 0755,
         "the player PLAYER.SH" + std::string(246, ' ') + " of VORLANDA.CFG cannot be started"},
    };
    for (const auto& c : cases) {
        Collection collection;
        collection.folder.write("program/VORLANDA.CFG", c.configuration);
        fs::permissions(collection.program / "PLAYER.SH", fs::perms(c.playerMode));
        testing_support::inChild([&] {
            host::Options options;
            options.programFolder = collection.program.string();
            std::string error;
            ASSERT_TRUE(host::configureDrives(host::pc(), options, error)) << error;
            EXPECT_EQ(host::startUpWarning(host::pc()), c.warning) << c.configuration;
            // None of these configurations is refused, not even those that draw a warning: each is
            // an ordinary file.
            EXPECT_EQ(host::startUpRefusal(host::pc()), "");
        });
    }
}

// A FIFO or a device under the system's names is refused before the system would wait on it,
// there or behind a link.
TEST(Check, NoFileButAFifoOrDeviceIsRefusedAtStartUp) {
    for (const std::string name : {"VORLANDA.CFG", "VORLANDA.DAT"})
        for (const bool behindALink : {false, true}) {
            Collection collection;
            const fs::path path = collection.program / name;
            fs::remove(path);
            // Behind a link, the FIFO gets a name of its own and the system's name leads to it, so
            // a test of the link itself would not find it out.
            const fs::path fifo = behindALink ? collection.program / "fifo" : path;
            ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
            if (behindALink) fs::create_symlink(fifo, path);
            testing_support::inChild([&] {
                host::Options options;
                options.programFolder = collection.program.string();
                std::string error;
                ASSERT_TRUE(host::configureDrives(host::pc(), options, error)) << error;
                const std::string refusal = host::startUpRefusal(host::pc());
                // With 0 as the position, rfind matches only at the start, so the refusal must
                // begin with this text. It gives the path under the system's name, not the target
                // of the link.
                EXPECT_EQ(refusal.rfind(name + " (" + path.string() + ") is a FIFO, not a file", 0), 0u) << refusal;
                // Asked for while the FIFO is still there, the warning must come back empty and
                // must not wait on it.
                EXPECT_EQ(host::startUpWarning(host::pc()), "");
            });
        }
}

}  // namespace
