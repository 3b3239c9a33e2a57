#include <gtest/gtest.h>

#include <string>

#include "app/browser_state.h"
#include "app/catalogue.h"
#include "app/result_list.h"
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
    RunResult list(int hits, const std::string& keys, std::function<void()> change = nullptr) {
        RunSetup setup;
        setup.programFolder = program.path();
        setup.cdroms = {{'D', {disc.path()}}};
        setup.keys = keys;
        setup.body = [hits, change] {
            cdDrive = 3;
            buildCollectionFolders('D');
            ProgramFolder.assign("C:\\");
            PlayerSettings.playerProgram.assign("PLAYER.EXE");
            PlayerSettings.playerOptions.assign("-q ");
            for (int i = 0; i < hits; ++i) {
                resultTable.author[i].assign(("E" + std::to_string(i + 1)).c_str());
                resultTable.name[i].assign(("N" + std::to_string(i + 1)).c_str());
                resultTable.title[i].assign(("T" + std::to_string(i + 1)).c_str());
                resultTable.discCode[i] = 1;
            }
            hitCount = static_cast<int16_t>(hits);
            if (change) change();
            runResultList();
            platform::writeConsoleLine("returned");
        };
        return runChild(setup);
    }

    static std::string topAuthor(const RunResult& result) {
        std::string text = result.text(7, 10, 24);
        return text.substr(0, text.find(' '));
    }

    TempFolder program, disc;
};

TEST_F(ResultList, KeyRules) {
    const struct {
        int hits;
        const char* keys;
        const char* top;
    } cases[] = {
        {1, "{PgDn}", "E1"},    {1, "{Down}", "E1"},    {1, "{PgUp}", "E1"},   {7, "{PgDn}", "E7"},
        {7, "{PgDn}{PgUp}", "E1"}, {20, "{PgDn}", "E6"}, {20, "{PgDn}{PgDn}", "E11"},
        {20, "{PgDn}{PgDn}{PgDn}", "E20"}, {20, "{End}{PgDn}{PgDn}{PgDn}{PgUp}", "E15"},
        {20, "{PgDn}{PgDn}{PgDn}{PgUp}{PgUp}", "E10"}, {20, "{PgDn}{PgDn}{PgDn}{PgUp}{PgUp}{PgUp}", "E1"},
        {20, "{Up}", "E1"},     {3, "{Down}{Down}{Down}{Down}", "E3"}, {20, "P", "E2"}, {20, "PPH", "E2"},
        {20, "QI", "E1"},       {20, "p", "E1"},        {500, "{PgDn}", "E6"},
    };
    for (const auto& c : cases) EXPECT_EQ(topAuthor(list(c.hits, c.keys)), c.top) << c.hits << " " << c.keys;
}

TEST_F(ResultList, TheScreenCellByCell) {
    const RunResult result = list(2, "", [] {
        resultTable.author[0].assign("ABCDEFGHIJKLMNOPQRSTUVW");  // 23
        resultTable.title[0].assign("12345678901234567890");       // 20
        resultTable.name[0].assign("ABCDEFGH");                    // 8
        resultTable.discCode[1] = 30;
    });
    testing_support::ExpectedScreen expected;
    expected.blocks(7);
    expected.frame(5, 9, 75, 20);
    expected.put(5, 8, 0, 4, "          Auteur                 titre              fichier      CD");
    expected.put(22, 23, 2, 4, "Esc: menu / Entr\x82" "e: jouer le morceau");
    expected.put(3, 10, 14, 4, "\x10");
    for (int row = 10; row <= 19; ++row) {
        for (int column : {31, 54, 67}) expected.put(column, row, 3, 4, "\xB3");
        expected.put(7, row, 14, 4, std::string(24, ' '));
        expected.put(33, row, 14, 4, std::string(21, ' '));
        expected.put(57, row, 14, 4, std::string(9, ' '));
        expected.put(70, row, 14, 4, " ");
    }
    expected.put(7, 10, 14, 4, "ABCDEFGHIJKLMNOPQRSTUVW");
    expected.put(33, 10, 14, 4, "12345678901234567890");
    expected.put(57, 10, 14, 4, "ABCDEFGH");
    expected.put(70, 10, 14, 4, "1");
    expected.put(7, 11, 14, 4, "E2");
    expected.put(33, 11, 14, 4, "T2");
    expected.put(57, 11, 14, 4, "N2");
    expected.put(70, 11, 14, 4, "3");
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

TEST_F(ResultList, GroupsAreLookedForUnderGroups) {
    disc.write("MODULES/GROUPS/E1/N1.MOD", "module");
    list(1, "\\r", [] { resultTable.discCode[0] = 30; });
    const auto runs = testing_support::playerRuns(program.path());
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_EQ(runs[0].tail, "-q D:\\MODULES\\GROUPS\\E1\\N1.MOD");
}

TEST_F(ResultList, AMissingModuleAsksForItsDisc) {
    const RunResult retried = list(3, "\\rx");
    EXPECT_EQ(retried.text(13, 25, 56), "Ins\x82rez le CD Mods Quorvista n\xF8" "1 puis pressez une touche");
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
