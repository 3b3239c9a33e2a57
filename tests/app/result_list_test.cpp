/*
 * Drives runResultList with scripted keys in a child process and checks the screen, the player's
 * command tail and the state left behind. No search is run: list() fills the result table and
 * hitCount directly, lets a test alter them, and then starts the list. The top row holds the
 * current entry, so the tests read the effect of a key from that row. A module must exist on the
 * disc folder before Enter can play it; otherwise the list asks for a disc.
 */
#include "app/result_list.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "app/browser_state.h"
#include "app/catalogue.h"
#include "app/result_table.h"
#include "tests/support/child_run.h"
#include "tests/support/expected_screen.h"
#include "tests/support/player_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

using testing_support::RunResult;
using testing_support::RunSetup;
using testing_support::TempFolder;

class ResultList : public ::testing::Test {
protected:
    ResultList() { testing_support::installRecordingPlayer(program.path()); }

    // Shows a list of `hits` entries named E1, E2, ... (author E<n>, name N<n>, title T<n>,
    // disc 1), with the changes given, and types the keys.
    RunResult list(int hits, const std::string& keys, std::function<void()> change = nullptr,
                   std::function<void(host::Pc&, int)> afterPlay = nullptr,
                   std::function<std::string()> report = testing_support::displaySetUp) {
        RunSetup setup;
        setup.afterPlay = std::move(afterPlay);
        setup.report = std::move(report);
        setup.programFolder = program.path();
        setup.cdroms = {{'D', {disc.path()}}};
        setup.keys = keys;
        setup.body = [hits, change] {
            cdDrive = 3;
            buildCollectionFolders('D');
            programFolder.assign("C:\\");
            playerSettings.playerProgram.assign("PLAYER.EXE");
            playerSettings.playerOptions.assign("-q ");
            for (int i = 0; i < hits; ++i) {
                resultTable.author[i].assign(('E' + std::to_string(i + 1)).c_str());
                resultTable.name[i].assign(('N' + std::to_string(i + 1)).c_str());
                resultTable.title[i].assign(('T' + std::to_string(i + 1)).c_str());
                resultTable.discCode[i] = 1;
            }
            hitCount = static_cast<int16_t>(hits);
            // Runs after the table and hitCount are filled, so a test's changes replace the
            // standard entries and are not overwritten.
            if (change) change();
            runResultList();
            platform::writeConsoleLine("returned");
        };
        return runChild(setup);
    }

    static std::string topAuthor(const RunResult& result) {
        // Reads the 24 cells of the author column in row 10 and cuts at the first blank. A text
        // without a blank is returned whole, since find then gives npos.
        std::string text = result.text(7, 10, 24);
        return text.substr(0, text.find(' '));
    }

    TempFolder program, disc;
};

// A page is five entries, but near an end the list jumps to that end. With 20 hits PgDn goes from
// E1 to E6, E11 and then E20, not E16; PgUp goes from there to E15, E10 and then E1, not E5.
// Single steps stop at the first and last entries.
TEST_F(ResultList, KeyRules) {
    const struct {
        int hits;
        const char* keys;
        const char* top;
    } cases[] = {
        {1, "{PgDn}", "E1"},
        {1, "{Down}", "E1"},
        {1, "{PgUp}", "E1"},
        {7, "{PgDn}", "E7"},
        {7, "{PgDn}{PgUp}", "E1"},
        {20, "{PgDn}", "E6"},
        {20, "{PgDn}{PgDn}", "E11"},
        {20, "{PgDn}{PgDn}{PgDn}", "E20"},
        {20, "{End}{PgDn}{PgDn}{PgDn}{PgUp}", "E15"},
        {20, "{PgDn}{PgDn}{PgDn}{PgUp}{PgDn}", "E20"},
        {20, "{PgDn}{PgDn}{PgDn}{PgUp}{PgUp}", "E10"},
        {20, "{PgDn}{PgDn}{PgDn}{PgUp}{PgUp}{PgUp}", "E1"},
        {20, "{Up}", "E1"},
        {3, "{Down}{Down}{Down}{Down}", "E3"},
        {20, "P", "E2"},
        {20, "PPH", "E2"},
        {20, "QI", "E1"},
        {20, "p", "E1"},
        {500, "{PgDn}", "E6"},
    };
    for (const auto& c : cases) EXPECT_EQ(topAuthor(list(c.hits, c.keys)), c.top) << c.hits << " " << c.keys;
}

// The list's frame, headings and empty rows, over what the screen held.
void listFrame(testing_support::ExpectedScreen& expected) {
    expected.frame(5, 9, 75, 20);
    expected.put(5, 8, 0, 4, "          Auteur                 titre              fichier      CD");
    // The literal is split because a hex escape takes every hex digit that follows: unsplit, the e
    // of "entrée" would become part of \x82.
    expected.put(22, 23, 2, 4,
                 "Esc: menu / Entr\x82"
                 "e: jouer le morceau");
    // The arrow stays beside row 10, because the entry moves to the top row and not the mark to
    // the entry.
    expected.put(3, 10, 14, 4, "\x10");
    for (int row = 10; row <= 19; ++row) {
        for (int column : {31, 54, 67}) expected.put(column, row, 3, 4, "\xB3");
        // The empty cells are set in the list's colours before listRow writes over them. A short
        // text such as "E2" covers only its own cells and relies on these blanks for the rest of
        // the column.
        expected.put(7, row, 14, 4, std::string(24, ' '));
        expected.put(33, row, 14, 4, std::string(21, ' '));
        expected.put(57, row, 14, 4, std::string(9, ' '));
        expected.put(70, row, 14, 4, " ");
    }
}

// The entry's texts in a row of the list.
void listRow(testing_support::ExpectedScreen& expected, int row, const std::string& author, const std::string& title,
             const std::string& name, const char* disc) {
    expected.put(7, row, 14, 4, author);
    expected.put(33, row, 14, 4, title);
    expected.put(57, row, 14, 4, name);
    expected.put(70, row, 14, 4, disc);
}

TEST_F(ResultList, TheScreenCellByCell) {
    // The texts are one character shorter than their columns of 24, 21 and 9 cells, so a shifted
    // or cut text shows. Code 30, the groups on disc 3, must appear as the single digit 3.
    const RunResult result = list(2, "", [] {
        resultTable.author[0].assign("ABCDEFGHIJKLMNOPQRSTUVW");  // 23
        resultTable.title[0].assign("12345678901234567890");      // 20
        resultTable.name[0].assign("ABCDEFGH");                   // 8
        resultTable.discCode[1] = 30;
    });
    testing_support::ExpectedScreen expected;
    expected.blocks(7);
    listFrame(expected);
    listRow(expected, 10, "ABCDEFGHIJKLMNOPQRSTUVW", "12345678901234567890", "ABCDEFGH", "1");
    listRow(expected, 11, "E2", "T2", "N2", "3");
    expected.put(1, 1, 7, 0, std::string(6 * 80, ' '));  // the blanks the run started with
    EXPECT_EQ(testing_support::firstDifference(result.screen, expected.cells()), "");
}

TEST_F(ResultList, EnterPlaysTheTopEntryAndTheListStartsAgain) {
    disc.write("MODULES/AUTHORS.A-F/E3/N3.MOD", "module");
    const RunResult result = list(20, "{Down}{Down}\\r");
    const auto runs = testing_support::playerRuns(program.path());
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].tail, "-q D:\\MODULES\\AUTHORS.A-F\\E3\\N3.MOD");
    EXPECT_EQ(topAuthor(result), "E1");
    EXPECT_EQ(result.text(7, 19, 3), "E10");
    EXPECT_EQ(result.text(27, 4, 27), "Mods Quorvista Data Manager");
    EXPECT_EQ(result.text(5, 8, 16), "          Auteur");
}

// A player that leaves the VGA as a graphics mode would: every plane written through the
// A000h window (the text and the font gone), palette entry 4 red, the cursor shown.
void leaveAGraphicsMode(host::Pc& machine, int) {
    host::Vga& vga = machine.vga;
    // Sequencer registers 2 and 4 open all four planes and turn off odd/even addressing; graphics
    // registers 5 and 6 choose write mode 0 and map 64 KB at A000h. This has to come before the
    // fill, or the bytes would not reach every plane. The first element names its tuple type so
    // that the list's type can be deduced.
    for (auto [port, index, value] : {std::tuple<uint16_t, uint8_t, uint8_t>{0x3C4, 2, 0x0F},
                                      {0x3C4, 4, 0x06},
                                      {0x3CE, 5, 0x00},
                                      {0x3CE, 6, 0x05}}) {
        vga.writePort(port, index);
        vga.writePort(static_cast<uint16_t>(port + 1), value);
    }
    for (uint32_t offset = 0; offset < 0x10000; ++offset) vga.writeWindow(offset, 0x55);
    // Port 3C8h selects the palette entry, and the next three writes to 3C9h are its red, green
    // and blue, each from 0 to 63.
    vga.writePort(0x3C8, 4);
    for (uint8_t v : {63, 0, 0}) vga.writePort(0x3C9, v);
    vga.setCursorShape(0x0607);
}

TEST_F(ResultList, AfterAPlayTheDisplayIsSetUpAndTheWholeScreenRedrawn) {
    disc.write("MODULES/AUTHORS.A-F/E3/N3.MOD", "module");
    const RunResult result = list(20, "{Down}{Down}\\r", nullptr, leaveAGraphicsMode);
    ASSERT_EQ(testing_support::playerRuns(program.path()).size(), 1u);
    EXPECT_EQ(result.report, "system font hidden 20,22,20");
    testing_support::ExpectedScreen expected;
    // The title is expected here, unlike in the first drawing of the list, which leaves rows 1 to
    // 6 as they were.
    expected.title();
    listFrame(expected);
    for (int entry = 1; entry <= 10; ++entry) {
        const std::string n = std::to_string(entry);
        listRow(expected, 9 + entry, "E" + n, "T" + n, "N" + n, "1");
    }
    EXPECT_EQ(testing_support::firstDifference(result.screen, expected.cells()), "");
}

TEST_F(ResultList, APlayLeavesTheCdDriveInTheAuthorsFolder) {
    disc.write("MODULES/AUTHORS.A-F/E2/N2.MOD", "module");
    const RunResult result = list(3, "{Down}\\r", nullptr, nullptr, [] {
        char directory[256];
        // "D:" without a path selects the drive and keeps its current directory, so the next call
        // reports where the play left it.
        platform::changeDirectory("D:");
        platform::currentDirectory(directory, sizeof directory);
        return std::string(directory);
    });
    EXPECT_EQ(result.report, "D:\\MODULES\\AUTHORS.A-F\\E2");
}

TEST_F(ResultList, GroupsAreLookedForUnderGroups) {
    disc.write("MODULES/GROUPS/E1/N1.MOD", "module");
    list(1, "\\r", [] { resultTable.discCode[0] = 30; });
    const auto runs = testing_support::playerRuns(program.path());
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].tail, "-q D:\\MODULES\\GROUPS\\E1\\N1.MOD");
}

TEST_F(ResultList, AMissingModuleAsksForItsDisc) {
    // The disc folder is empty, so x makes the list look again, fail and go on asking until the
    // script runs out, which ends the child with 255. Esc at the same prompt leaves the whole
    // list, not just the prompt.
    const RunResult retried = list(3, "\\rx");
    EXPECT_EQ(retried.text(13, 25, 56),
              "Ins\x82rez le CD Mods Quorvista n\xF8"
              "1 puis pressez une touche");
    EXPECT_EQ(retried.exitCode, 255) << "still asking";

    const RunResult cancelled = list(3, "\\r\\e");
    EXPECT_EQ(cancelled.console, "returned\n");
    EXPECT_TRUE(testing_support::playerRuns(program.path()).empty());
}

TEST_F(ResultList, EscReturns) {
    const RunResult result = list(3, "{Down}\\e");
    EXPECT_EQ(result.console, "returned\n");
    EXPECT_EQ(result.exitCode, 0);
}

}  // namespace
