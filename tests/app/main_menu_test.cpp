/*
 * Starts the browser with a string of keys and compares the screen it leaves, its exit code and,
 * where asked for, a report on the display. The fixture gives it a program folder with a catalogue
 * of one module and a configuration file. Runs whose keys do not quit are expected to end with
 * 255, and those that quit with 0.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/host/machine/standard_font.h"
#include "tests/support/child_run.h"
#include "tests/support/expected_screen.h"
#include "tests/support/temp_folder.h"

namespace {

using testing_support::ExpectedScreen;
using testing_support::RunResult;
using testing_support::RunSetup;
using testing_support::TempFolder;

class MainMenu : public ::testing::Test {
protected:
    MainMenu() {
        // The search for "aero" further down relies on this entry as its only hit.
        folder.write("VORLANDA.DAT", testing_support::catalogueLine("ZOLVIK\\AERODROM.MOD", "Aerodrome"));
        folder.write("VORLANDA.CFG", "P.EXE\r\n\r\n");
    }
    RunResult run(const std::string& keys, std::function<std::string()> report = nullptr) {
        RunSetup setup;
        setup.programFolder = folder.path();
        setup.keys = keys;
        setup.report = std::move(report);
        return runChild(setup);
    }
    TempFolder folder;
};

TEST_F(MainMenu, TitleScreenCellByCell) {
    const RunResult result = run("", testing_support::displaySetUp);
    EXPECT_EQ(result.exitCode, 255);
    ExpectedScreen expected;
    expected.titleScreen(1);
    EXPECT_EQ(testing_support::firstDifference(result.screen, expected.cells()), "");
    EXPECT_EQ(result.report, "system font hidden 20,22,20");
}

TEST_F(MainMenu, KeysMoveTheHighlight) {
    // The three items wrap round: a third Down returns to 1, and Up from 1 goes to 3. The capitals
    // P and H move as well because they equal the scan codes of Down and Up, 80 and 72, with or
    // without the 0 before them. Small letters and other extended keys leave the highlight alone.
    const struct {
        const char* keys;
        int highlighted;
        // clang-format off
    } cases[] = {
        {"{Down}", 2},         {"{Down}{Down}", 3}, {"{Down}{Down}{Down}", 1}, {"{Up}", 3},
        {"{Up}{Up}{Up}", 1},  {"P", 2},            {"H", 3},                  {"p", 1},
        {"h", 1},             {"\\x00", 1},        {"\\x00P", 2},             {"x{F1}{Left}", 1},
    };
    // clang-format on
    for (const auto& c : cases) {
        const RunResult result = run(c.keys);
        ExpectedScreen expected;
        expected.titleScreen(c.highlighted);
        EXPECT_EQ(testing_support::firstDifference(result.screen, expected.cells()), "") << c.keys;
    }
}

TEST_F(MainMenu, QuitLeavesTheStandardTextMode) {
    auto display = [] {
        const host::Vga& vga = host::pc().vga;
        bool standardFont = true;
        // All 256 glyphs are compared over their 16 rows, so a single changed row takes "font" out
        // of the report.
        for (unsigned glyph = 0; glyph < 256; ++glyph)
            for (unsigned row = 0; row < 16; ++row)
                standardFont = standardFont && vga.glyphRow(glyph, row) == host::standardFont[glyph * 16 + row];
        // In the standard VGA palette colour 4 is 42,0,0 on a scale up to 63.
        const uint8_t* red = vga.colourOf(4);
        return std::string(standardFont ? "font " : "") + (vga.cursorVisible() ? "cursor " : "") +
               std::to_string(red[0]) + "," + std::to_string(red[1]) + "," + std::to_string(red[2]);
    };
    // Esc has to quit from the first and from the second item, Enter only from the third, reached
    // here from both directions.
    for (const char* keys : {"\\e", "{Down}\\e", "{Up}\\r", "{Down}{Down}\\r"}) {
        const RunResult result = run(keys, display);
        EXPECT_EQ(result.exitCode, 0) << keys;
        EXPECT_EQ(result.report, "font cursor 42,0,0") << keys;
        // 80 by 25 cells, each a character and its attribute, 0x07 being light grey on black.
        // ASSERT ends the test at the first bad cell instead of reporting thousands.
        for (int cell = 0; cell < 2000; ++cell) {
            ASSERT_EQ(result.screen[cell * 2], ' ') << keys;
            ASSERT_EQ(result.screen[cell * 2 + 1], 0x07) << keys;
        }
    }
}

TEST_F(MainMenu, EnterOpensTheHighlightedItem) {
    // Each case looks at one stretch of the screen, so the same keys appear twice to check both
    // the heading and the hit. Accented letters are single bytes of the DOS code page, which makes
    // the length of the string the number of cells to read.
    const struct {
        const char* keys;
        int column, row;
        const char* text;
    } cases[] = {
        {"\\r", 18, 9, "cha\x8Cne de recherche"},
        {"\\raero\\r", 5, 8, "          Auteur"},  // one hit is enough for the list
        {"\\raero\\r", 7, 10, "ZOLVIK"},
        {"{Down}\\r", 17, 21, "Ins\x82rez un CD Mods Quorvista dans le lecteur..."},
    };
    for (const auto& c : cases) {
        const RunResult result = run(c.keys);
        EXPECT_EQ(result.text(c.column, c.row, static_cast<int>(std::string(c.text).size())), c.text) << c.keys;
        EXPECT_EQ(result.exitCode, 255) << c.keys;
    }
}

TEST_F(MainMenu, EnterOnQuitterAfterOtherKeysStillQuits) {
    // The small letters are ignored, so the two Downs reach the third item.
    EXPECT_EQ(run("h{Down}p{Down}\\r").exitCode, 0);
    // A key left over after Enter does not change the outcome.
    EXPECT_EQ(run("{Down}{Down}\\r{Down}").exitCode, 0);
}

}  // namespace
