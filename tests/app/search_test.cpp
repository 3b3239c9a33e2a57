/*
 * Types search texts into runSearch in a child process and checks the input field, the progress
 * figures, the return value and the result table. search() writes a catalogue, opens it once and
 * runs one or more searches on it; the report then joins their return values with tableState().
 * Most catalogues come from catalogueOf(), where "zq" stands only in the lines asked for, so the
 * expected hits are known. A script that ends while the search still waits for a key ends the
 * child with exit code 255.
 */
#include "app/search.h"

#include <gtest/gtest.h>

#include <string>

#include "app/browser_state.h"
#include "app/catalogue.h"
#include "app/result_table.h"
#include "tests/support/child_run.h"
#include "tests/support/expected_screen.h"
#include "tests/support/temp_folder.h"

namespace {

using testing_support::catalogueLine;
using testing_support::RunResult;
using testing_support::RunSetup;
using testing_support::TempFolder;

// A catalogue of count lines; the lines named in hits also hold "zq" in their title.
std::string catalogueOf(int count, std::initializer_list<int> hits = {}) {
    std::string text;
    for (int line = 1; line <= count; ++line) {
        bool hit = false;
        for (int h : hits) hit = hit || h == line;
        text += catalogueLine("AUTHOR" + std::to_string(line % 7) + "\\F" + std::to_string(line) + ".MOD",
                              hit ? "Tune zq" : "Tune");
    }
    return text;
}

std::string tableState() {
    std::string state = "hits=" + std::to_string(hitCount);
    int filled = 0;
    // Goes through the whole table and not just hitCount entries, so that entries left from an
    // earlier search are counted too.
    for (int i = 0; i < resultTableSize; ++i)
        filled += !resultTable.author[i].empty() || !resultTable.name[i].empty() || resultTable.discCode[i] != 0;
    state += " filled=" + std::to_string(filled);
    if (hitCount > 0) {
        // The length is passed along because the field's own count, not a terminating zero, marks
        // where its text ends.
        auto text = [](const auto& field) { return std::string(field.chars, field.length); };
        state += " first=" + text(resultTable.author[0]) + "|" + text(resultTable.name[0]) + "|" +
                 text(resultTable.title[0]) + "|" + std::to_string(resultTable.discCode[0]);
    }
    return state;
}

class Search : public ::testing::Test {
protected:
    // Runs the search screens one after another on the catalogue; between two searches the
    // catalogue may be replaced.
    RunResult search(const std::string& keys, const std::string& catalogue, int searches = 1,
                     const std::string& laterCatalogue = "") {
        folder.write("VORLANDA.DAT", catalogue);
        RunSetup setup;
        setup.programFolder = folder.path();
        setup.keys = keys;
        const std::filesystem::path path = folder.path() / "VORLANDA.DAT";
        setup.body = [searches, laterCatalogue, path, this] {
            buildCollectionFolders('D');
            programFolder.assign("C:\\");
            openCatalogue();
            for (int i = 0; i < searches; ++i) {
                // Added only once runSearch returns: two finished searches give "1 0 ", and one
                // still waiting for a key adds nothing.
                returned += std::to_string(runSearch()) + " ";
                // openCatalogue is not called again, yet the next search sees the new text,
                // because runSearch reopens the file itself.
                if (!laterCatalogue.empty()) folder.write("VORLANDA.DAT", laterCatalogue);
            }
        };
        setup.report = [this] { return "returned=" + returned + tableState(); };
        return runChild(setup);
    }
    TempFolder folder;
    std::string returned;
};

std::string figures(const RunResult& result) { return result.text(39, 10, 3) + "|" + result.text(60, 10, 3); }

TEST_F(Search, TheScreen) {
    const RunResult result = search("", catalogueOf(3));
    testing_support::ExpectedScreen expected;
    expected.blocks(7);
    expected.frame(15, 8, 65, 11);
    expected.put(18, 9, 15, 4, "cha\x8Cne de recherche (2 \x85 8 chars)  \x10        \x11");
    // Has to follow the line above, which writes these eight cells in colour 15 on 4. The empty
    // field is 4 on 4; the blanks look alike, but the comparison includes colours.
    expected.put(54, 9, 4, 4, "        ");
    // Rows 1 to 6 keep the blanks the run started with: the search draws nothing there.
    expected.put(1, 1, 7, 0, std::string(6 * 80, ' '));
    EXPECT_EQ(testing_support::firstDifference(result.screen, expected.cells()), "");
    EXPECT_EQ(result.exitCode, 255);
}

TEST_F(Search, InputCycles) {
    const struct {
        const char* keys;
        const char* field;    // columns 54 to 62: the eight characters and the closing mark
        const char* outcome;  // what runSearch returned, or "" when it was still waiting
    } cases[] = {
        {"\\r", "        \x11", ""},
        {"z\\r", "z       \x11", ""},
        {"zq\\r", "zq      \x11", "2 "},
        {"\\bzq", "zq      \x11", ""},
        {"zqx\\b\\b\\bzq", "zq      \x11", ""},
        {"abcdefghi", "abcdefgh\x11", ""},
        {"zq{Up}{F5}", "zq      \x11", ""},
        {"zq\\x82", "zq\x82     \x11", ""},
        {"zq\\e", "zq      \x11", "0 "},
        {"\\e", "        \x11", "0 "},
        // The ninth character is dropped: the eight are found in the last line.
        {"zqwertyu9\\r", "zqwertyu\x11", "1 "},
    };
    const std::string catalogue = catalogueOf(5, {2}) + catalogueLine("W\\X.MOD", "zqwertyu");
    for (const auto& c : cases) {
        returned.clear();
        const RunResult result = search(c.keys, catalogue);
        EXPECT_EQ(result.text(54, 9, 9), c.field) << c.keys;
        EXPECT_EQ(result.attribute(54, 9), c.field[0] == ' ' ? 0x44 : 0x4E) << c.keys;
        // Cutting at "hits" leaves just the return values: "returned=2 " after a finished search,
        // and "returned=" when none came back.
        EXPECT_EQ(result.report.substr(0, result.report.find("hits")), std::string("returned=") + c.outcome) << c.keys;
    }
}

TEST_F(Search, ProgressFigures) {
    const struct {
        int lines;
        std::initializer_list<int> hits;
        const char* shown;
        // clang-format off
    } cases[] = {
        {60, {1}, "   |1  "},       // blank until line 61; the count from the line after the hit
        {61, {}, "1  |   "},
        {60, {60}, "   |   "},      // a hit in the last line never shows
        {182, {}, "1  |   "},
        {183, {}, "2  |   "},
        {12138, {}, "99 |   "},
        {12139, {}, "100|   "},
        {12300, {}, "101|   "},
    };
    // clang-format on
    for (const auto& c : cases) {
        const RunResult result = search("zq\\r", catalogueOf(c.lines, c.hits));
        EXPECT_EQ(figures(result), c.shown) << c.lines;
    }
}

TEST_F(Search, StopsAtTheFiveHundredthHit) {
    // ".MOD" is in every line, so each line is a hit. The count is drawn on the line after a hit,
    // and as no line follows the 500th hit, the screen stays at 499 while the result is 500.
    const RunResult result = search("MoD\\r", catalogueOf(700));
    EXPECT_EQ(figures(result), "4  |499") << "line 500 is the last read";
    EXPECT_EQ(result.report, "returned=500 hits=500 filled=500 first=AUTHOR1|F1|Tune|1");
}

TEST_F(Search, EachSearchStartsWithAnEmptyText) {
    const RunResult result = search("zq\\rab", catalogueOf(3, {1}), 2);
    EXPECT_EQ(result.text(54, 9, 9), "ab      \x11");
}

TEST_F(Search, FiguresCarryOverToTheNextSearch) {
    // The first search leaves 2 % and 1 hit; the next one's first line writes 0 over both.
    const RunResult result = search("zq\\rzq\\r", catalogueOf(200, {1}), 2, catalogueOf(10));
    EXPECT_EQ(figures(result), "0  |0  ");
    EXPECT_EQ(result.report, "returned=1 0 hits=0 filled=0") << "the first search's entry is gone";
}

// The search covers the raw line with its folder and extension, so "O.M" finds TWO.MOD although
// the table keeps just TWO. Two matches in one line count as one hit. The bytes \x82 and \x90 stay
// different letters, so "caf\x82" does not find the first line.
TEST_F(Search, MatchingFoldsOnlyAtoZ) {
    std::string catalogue = catalogueLine("AUTH\\ONE.MOD", "caf\x90 zq zq") + catalogueLine("AUTH\\TWO.MOD", "Caf\x82");
    const struct {
        const char* keys;
        const char* report;
    } cases[] = {
        {"ZQ\\r", "returned=1 hits=1 filled=1 first=AUTH|ONE|caf\x90 zq zq|1"},
        {"caf\\x82\\r", "returned=1 hits=1 filled=1 first=AUTH|TWO|Caf\x82|1"},
        {"CAF\\x82\\r", "returned=1 hits=1 filled=1 first=AUTH|TWO|Caf\x82|1"},
        {"auth\\\\on\\r", "returned=1 hits=1 filled=1 first=AUTH|ONE|caf\x90 zq zq|1"},
        {"O.M\\r", "returned=1 hits=1 filled=1 first=AUTH|TWO|Caf\x82|1"},
        {"caf\\x82 zq\\r", "returned=0 hits=0 filled=0"},
    };
    for (const auto& c : cases) {
        returned.clear();
        EXPECT_EQ(search(c.keys, catalogue).report, c.report) << c.keys;
    }
}

TEST_F(Search, EntriesTakeTheirDiscFromTheLineNumber) {
    const RunResult result = search("zq\\r", catalogueOf(8436, {8435}));
    EXPECT_EQ(result.report, "returned=1 hits=1 filled=1 first=AUTHOR0|F8435|Tune zq|30");
}

TEST_F(Search, OddCataloguesAreReadByTheLineRules) {
    // The match stands in columns 291 and 292 of 300, past the 255 characters kept of a line.
    const std::string long300 = std::string(290, 'a') + "zq" + std::string(8, 'b');
    std::string everyByte;
    // CR would end the line and Ctrl-Z the file, so both are left out to keep everything in one
    // line. The counter is an int because a char could not reach 256 to end the loop.
    for (int c = 0; c < 256; ++c)
        if (c != 0x0D && c != 0x1A) everyByte += static_cast<char>(c);
    const struct {
        const char* what;
        std::string catalogue;
        const char* report;
    } cases[] = {
        {"LF-only ends make one line", "A\\B.MOD\nC\\ZQ.MOD\n", "returned=1 hits=1 filled=1 first=A\\B.MOD\nC|ZQ|"},
        {"Ctrl-Z inside a line", catalogueLine("A\\ONE.MOD", "x") + "A\\T\x1AWO.MOD zq\r\n",
         "returned=0 hits=0 filled=0"},
        {"a match beyond column 255 is cut off", long300 + "\r\n", "returned=0 hits=0 filled=0"},
        {"every byte value", "zq" + everyByte, "returned=1 hits=1 filled=1"},
        {"an empty file", "", "returned=0 hits=0 filled=0"},
        {"a line that is the text alone", "zq\r\n", "returned=1 hits=1 filled=1"},
        {"the text in the line's last two characters", "A\\ONE.MOD xzq\r\n", "returned=1 hits=1 filled=1"},
        {"no last line end", catalogueLine("A\\ONE.MOD", "x") + "A\\ZQ.MOD",
         "returned=1 hits=1 filled=1 first=A|ZQ||1"},
    };
    for (const auto& c : cases) {
        returned.clear();
        const RunResult result = search("zq\\r", c.catalogue);
        // Compares only as many characters as the case gives, so a case can leave out the parts of
        // the entry that do not matter to it.
        EXPECT_EQ(result.report.substr(0, std::string(c.report).size()), c.report) << c.what;
        EXPECT_EQ(result.exitCode, 0) << c.what;
    }
}

TEST_F(Search, ACatalogueThatCannotBeReopenedEndsTheSystem) {
    folder.write("VORLANDA.DAT", catalogueOf(3));
    RunSetup setup;
    setup.programFolder = folder.path();
    setup.keys = "zq\\r";
    const std::filesystem::path path = folder.path() / "VORLANDA.DAT";
    setup.body = [path] {
        programFolder.assign("C:\\");
        openCatalogue();
        // The file must go after openCatalogue has succeeded and before runSearch opens it again.
        // Error 2 is DOS's "file not found", and it is both printed and used as the exit code.
        std::filesystem::remove(path);
        runSearch();
    };
    const RunResult result = runChild(setup);
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_EQ(result.console, "Erreur d'entrée/sortie 2\n");
}

TEST(SearchFromTheMenu, NoHitsGoBackToTheTitleScreen) {
    TempFolder folder;
    folder.write("VORLANDA.DAT", catalogueOf(20));
    folder.write("VORLANDA.CFG", "P.EXE\r\n\r\n");
    RunSetup setup;
    setup.programFolder = folder.path();
    // No body is set here, so the search is reached through the menu: the first Enter chooses it,
    // and the second starts the scan for "zq", which none of the 20 lines holds.
    setup.keys = "\\rzq\\r";
    setup.report = tableState;
    const RunResult result = runChild(setup);
    testing_support::ExpectedScreen expected;
    expected.titleScreen(1);
    EXPECT_EQ(testing_support::firstDifference(result.screen, expected.cells()), "");
    EXPECT_EQ(result.report, "hits=0 filled=0");
}

}  // namespace
