/*
 * Runs randomPlay in a child process on a catalogue whose line numbers can be read back from the
 * paths played, and checks which lines are drawn, in what order, and when the loop ends. The
 * fixture puts the catalogue and a recording player in the program folder; a test puts a probe
 * file on the disc, play() types the scripted keys, and draws() turns the player's log into folder
 * and line pairs. The log stays after a run, so tests that play more than once remove player.log
 * first.
 */
#include "app/random_play.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

#include "app/browser_state.h"
#include "app/catalogue.h"
#include "tests/support/child_run.h"
#include "tests/support/player_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

using testing_support::PlayerRun;
using testing_support::RunResult;
using testing_support::RunSetup;
using testing_support::TempFolder;

// One file per disc, at index disc number - 1; finding it is how randomPlay knows which disc is in
// the drive.
const char* const probes[4] = {
    "MODULES/AUTHORS.A-F/ZOLVIK/AERODROM.MOD",
    "MODULES/AUTHORS.G-Q/PRENTUL/ART_OF_F.MOD",
    "MODULES/AUTHORS.R-Z/KIVEL/CLOCKWIS.MOD",
    "MODULES/MISC/CHIPTUNE.A-F/22ST_CT_.MOD",
};

// Line n of the catalogue names folder L<n>, so a player's module tells the line drawn.
std::string numberedCatalogue(int lines) {
    std::string text;
    for (int line = 1; line <= lines; ++line)
        text += testing_support::catalogueLine('L' + std::to_string(line) + "\\ F.MOD", "Tune");
    return text;
}

class RandomPlay : public ::testing::Test {
protected:
    // The full catalogue is written once, and play() rewrites it only for another line count. A
    // short one therefore stays in place for later calls in the same test.
    RandomPlay() {
        testing_support::installRecordingPlayer(program.path());
        program.write("VORLANDA.DAT", numberedCatalogue(12238));
    }

    // Each ordinary key in the script lets one module play and \e ends the loop, so "ab\e" gives
    // two plays. afterPlay receives the machine and the number of the play just ended, counted
    // from 1.
    RunResult play(const std::string& keys, int lines = 12238,
                   std::function<void(host::Pc&, int)> afterPlay = nullptr) {
        if (lines != 12238) program.write("VORLANDA.DAT", numberedCatalogue(lines));
        RunSetup setup;
        setup.afterPlay = std::move(afterPlay);
        setup.programFolder = program.path();
        setup.cdroms = {{'D', {disc.path()}}};
        setup.keys = keys;
        setup.body = [] {
            cdDrive = 3;
            buildCollectionFolders('D');
            programFolder.assign("C:\\");
            playerSettings.playerProgram.assign("PLAYER.EXE");
            playerSettings.playerOptions.assign("-r ");
            openCatalogue();
            randomPlay();
            platform::writeConsoleLine("returned");
        };
        // Both values tell whether the display was set up after a player: the cursor goes from
        // shown to hidden, and the second component of palette entry 4 from 0 to 22.
        setup.report = [] {
            const host::Vga& vga = host::pc().vga;
            return std::string(vga.cursorVisible() ? "cursor" : "hidden") + " " + std::to_string(vga.colourOf(4)[1]);
        };
        return runChild(setup);
    }

    // The collection folder and line number of each module played.
    std::vector<std::pair<std::string, int>> draws() {
        std::vector<std::pair<std::string, int>> found;
        for (const PlayerRun& run : testing_support::playerRuns(program.path())) {
            const std::string tail = run.tail;
            // In "-r  D:\MODULES\AUTHORS.A-F\L12\F.MOD" the last "\L" stands before the 12, and
            // the folder starts 8 characters after the start of "MODULES\", which leaves
            // AUTHORS.A-F between them. stoi stops at the backslash behind the 12. A tail without
            // an L folder cannot be read this way.
            const size_t line = tail.rfind("\\L");
            const size_t folderStart = tail.find("MODULES\\") + 8;
            found.push_back({tail.substr(folderStart, line - folderStart), std::stoi(tail.substr(line + 2))});
        }
        return found;
    }

    TempFolder program, disc;
};

TEST_F(RandomPlay, DrawsStayInTheDiscsRanges) {
    const struct {
        int disc;
        const char* folder;
        int first, last;
    } ranges[] = {{1, "AUTHORS.A-F", 1, 2850}, {2, "AUTHORS.G-Q", 2851, 6152}, {4, "MISC", 9742, 12238}};
    const std::string keys = std::string(150, 'x') + "\\e";
    for (const auto& range : ranges) {
        disc.write(probes[range.disc - 1], "probe");
        std::filesystem::remove(program.path() / "player.log");
        const RunResult result = play(keys);
        EXPECT_EQ(result.console, "returned\n");
        const auto played = draws();
        ASSERT_EQ(played.size(), 150u);
        int low = 99999, high = 0;
        for (const auto& [folder, line] : played) {
            EXPECT_EQ(folder, range.folder);
            low = std::min(low, line);
            high = std::max(high, line);
        }
        EXPECT_GE(low, range.first);
        EXPECT_LE(high, range.last);
        EXPECT_LT(high - low, range.last - range.first + 1);
        // For disc 1 the lowest and highest of 150 draws must be more than 1424 lines apart, so
        // draws bunched in one part of the range fail.
        EXPECT_GT(high - low, (range.last - range.first) / 2) << "spread over the range";
        // Disc 1's probe wins over the others, so if it stayed here the next round would still
        // play disc 1.
        std::filesystem::remove_all(disc.path() / "MODULES");
    }
}

TEST_F(RandomPlay, DiscThreeTossesACoinBetweenItsCollections) {
    disc.write(probes[2], "probe");
    play(std::string(300, 'x') + "\\e");
    std::map<std::string, int> perFolder;
    for (const auto& [folder, line] : draws()) {
        ++perFolder[folder];
        if (folder == "AUTHORS.R-Z") {
            EXPECT_GE(line, 6153);
            EXPECT_LE(line, 8434);
        } else {
            EXPECT_EQ(folder, "GROUPS");
            EXPECT_GE(line, 8435);
            EXPECT_LE(line, 9741);
        }
    }
    EXPECT_EQ(perFolder["AUTHORS.R-Z"] + perFolder["GROUPS"], 300);
    // A fair coin falls within 40 to 60 % for either side (3.4 standard deviations); a draw
    // weighted by the collections' sizes (64 to 36) gives the groups about 108 of 300.
    EXPECT_GE(perFolder["AUTHORS.R-Z"], 120);
    EXPECT_GE(perFolder["GROUPS"], 120);
}

// The same generator seeded with the clock's reading at the start of the play gives the
// lines the player must get, in order: each line is the one drawn, read from the catalogue.
TEST_F(RandomPlay, EachPlayIsTheLineDrawnFromTheClocksSeed) {
    const struct {
        int disc;
        uint32_t clockStart;
    } cases[] = {{1, 10 * 360000}, {1, 23 * 360000 + 123456}, {3, 10 * 360000}, {4, 7 * 360000 + 99}};
    for (const auto& c : cases) {
        std::filesystem::remove_all(disc.path() / "MODULES");
        disc.write(probes[c.disc - 1], "probe");
        std::filesystem::remove(program.path() / "player.log");
        RunSetup setup;
        setup.programFolder = program.path();
        setup.cdroms = {{'D', {disc.path()}}};
        setup.keys = "xxxxx\\e";
        setup.clockStart = c.clockStart;
        setup.body = [] {
            cdDrive = 3;
            buildCollectionFolders('D');
            programFolder.assign("C:\\");
            playerSettings.playerProgram.assign("PLAYER.EXE");
            openCatalogue();
            randomPlay();
        };
        runChild(setup);

        host::Random generator;
        host::Clock clock;
        clock.startScripted(c.clockStart);
        generator.seed(clock.read());
        std::vector<std::pair<std::string, int>> expected;
        for (int i = 0; i < 5; ++i) {
            // The limits are line counts added to the first line of the range: for disc 4, 9742
            // plus 0 to 2496 ends at 12238.
            if (c.disc == 1) expected.push_back({"AUTHORS.A-F", 1 + generator.below(2850)});
            if (c.disc == 4) expected.push_back({"MISC", 9742 + generator.below(2497)});
            // Disc 3 takes two numbers per play, first the coin, with 0 for the authors, then the
            // line. The disc is tested before below(2) is called, so discs 1 and 4 spend no number
            // on a coin and their sequence stays in step.
            if (c.disc == 3 && generator.below(2) == 0)
                expected.push_back({"AUTHORS.R-Z", 6153 + generator.below(2282)});
            else if (c.disc == 3)
                expected.push_back({"GROUPS", 8435 + generator.below(1307)});
        }
        EXPECT_EQ(draws(), expected) << c.disc << " " << c.clockStart;
    }
}

TEST_F(RandomPlay, TheFirstProbeFoundWins) {
    for (const char* probe : probes) disc.write(probe, "probe");
    play("x\\e");
    const auto played = draws();
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].first, "AUTHORS.A-F");
}

// The options bring one blank and random play adds another. The catalogue line also has a blank
// before F.MOD, which must not reach the path; the last search starts at 4, just behind the blanks
// allowed at 2 and 3.
TEST_F(RandomPlay, TheTailHasTwoBlanksAndNoBlankInThePath) {
    disc.write(probes[0], "probe");
    play("x\\e");
    const auto runs = testing_support::playerRuns(program.path());
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].tail.substr(0, 27), "-r  D:\\MODULES\\AUTHORS.A-F\\");
    EXPECT_EQ(runs[0].tail.substr(runs[0].tail.size() - 6), "\\F.MOD");
    EXPECT_EQ(runs[0].tail.find(' ', 4), std::string::npos);
}

TEST_F(RandomPlay, EscBetweenTwoModulesEndsItWithTheDisplaySetUp) {
    disc.write(probes[0], "probe");
    const RunResult result = play("ab\\e");
    EXPECT_EQ(draws().size(), 2u);
    EXPECT_EQ(result.report, "hidden 22");
    EXPECT_EQ(result.text(1, 12, 80), std::string(80, ' ')) << "a blank screen until the menu draws";
}

TEST_F(RandomPlay, WithNoKeyWaitingItPlaysOnUntilEsc) {
    disc.write(probes[0], "probe");
    // Esc is typed from afterPlay because one in the key script would be waiting before the first
    // module. In the second case nothing is typed after plays 1 and 2, so the loop goes on to play
    // 3.
    const struct {
        std::map<int, uint8_t> typedAfterPlay;
        size_t plays;
    } cases[] = {{{{1, 27}}, 1}, {{{3, 27}}, 3}, {{{1, 'x'}, {2, 27}}, 2}};
    for (const auto& c : cases) {
        std::filesystem::remove(program.path() / "player.log");
        const RunResult result = play("", 12238, [&c](host::Pc& machine, int play) {
            const auto typed = c.typedAfterPlay.find(play);
            if (typed != c.typedAfterPlay.end()) machine.keyboard.press(typed->second);
        });
        EXPECT_EQ(draws().size(), c.plays) << c.typedAfterPlay.rbegin()->first;
        EXPECT_EQ(result.console, "returned\n") << c.typedAfterPlay.rbegin()->first;
    }
}

// An extended key arrives as two codes, a zero and a scan code. Each counts as a key of its own,
// so Up alone accounts for both modules.
TEST_F(RandomPlay, AnExtendedKeyIsDroppedOneCodeAtATime) {
    disc.write(probes[0], "probe");
    play("{Up}\\e");
    EXPECT_EQ(draws().size(), 2u);
}

TEST_F(RandomPlay, NoProbeAsksForADiscAndEscGoesBack) {
    const RunResult result = play("\\e");
    EXPECT_EQ(result.text(17, 21, 47), "Ins\x82rez un CD Mods Quorvista dans le lecteur...");
    EXPECT_EQ(result.console, "returned\n");
    EXPECT_EQ(result.report, "cursor 0") << "no display set-up: no player ran";
    EXPECT_TRUE(draws().empty());
}

TEST_F(RandomPlay, AShortCatalogueGivesTheCollectionFolderAlone) {
    disc.write(probes[0], "probe");
    play("x\\e", 5);
    const auto runs = testing_support::playerRuns(program.path());
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].tail, "-r  D:\\MODULES\\AUTHORS.A-F\\");
}

}  // namespace
