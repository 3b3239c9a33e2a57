// The scan in the read buffer against the reference scan, line by line: the same result
// table, hit count and figures, on catalogues made to sit awkwardly on the buffer.
#include <gtest/gtest.h>

#include <cctype>
#include <random>
#include <string>
#include <vector>

#include "app/browser_state.h"
#include "app/catalogue.h"
#include "common/text_file.h"
#include "linux_program/demo_collection/demo_collection.h"
#include "platform/host/pc.h"
#include "tests/support/child_run.h"
#include "tests/support/scan_comparison.h"
#include "tests/support/temp_folder.h"

namespace {

using testing_support::catalogueLine;
using testing_support::TempFolder;

// Each text in turn on the catalogue, in a child of its own; the texts' figures carry over
// from one to the next.
void expectScansAgree(const std::string& catalogue, const std::vector<std::string>& texts, const std::string& what) {
    TempFolder folder;
    folder.write("VORLANDA.DAT", catalogue);
    testing_support::inChild([&] {
        host::pc().drives.map(2, std::make_shared<host::FolderDrive>(folder.path()));
        host::pc().drives.setCurrentDrive(2);
        programFolder.assign("C:\\");
        openCatalogue();
        for (const std::string& text : texts)
            EXPECT_EQ(testing_support::compareScans(textOf<255>(text.c_str())), "")
                << what << ", text \"" << text << "\"";
    });
}

std::string repeated(int count, const std::string& line) {
    std::string text;
    for (int i = 0; i < count; ++i) text += line;
    return text;
}

TEST(SearchScan, EqualsTheReferenceAtTheLineRules) {
    const std::string a253(253, 'a');
    const struct {
        const char* what;
        std::string catalogue;
    } cases[] = {
        {"a match ending in column 255", a253 + "zq\r\n" + a253 + "azq\r\n" + a253 + "aazq\rx\r"},
        {"a match past column 255 of a long line", std::string(400, 'b') + "zq" + std::string(300, 'c') + "\r\nzq\r\n"},
        {"a match in a line longer than the buffer",
         std::string(9000, 'd') + "\r\n" + std::string(200, 'e') + "Zq\r\n"},
        {"lone LFs are characters", "a\nzq\nb\r\n\nzQ\r\n\n\r\r\n"},
        {"a LF after a CR is no character", "x\r\nzq\r\n\nz\r\nq\r\n"},
        {"CR alone", "zq\rzq\r\rzq"},
        {"Ctrl-Z inside a line", "zq\r\nab\x1Azq\r\nzq\r\n"},
        {"Ctrl-Z after the last line end", "zq\r\nzq\r\n\x1A"},
        {"no last line end", "x\r\nzq"},
        {"an empty file", ""},
        {"only line ends", "\r\n\r\r\n\r"},
        {"accents are not folded", "caf\x82 \x90zq\r\ncaf\x90\r\n"},
        // Counts past 16 bits in one read of the host's buffer.
        {"more line ends in a read than 65,535", std::string(textFileBufferSize, '\r') + "zq\r\n"},
        {"a match in column 200 of a line of 65,636",
         std::string(199, 'a') + "zq" + std::string(65435, 'b') + "\r\nzq\r\n"},
    };
    for (const auto& c : cases)
        expectScansAgree(c.catalogue, {"zq", "ZQ", "Q\r", "\nz", "caf\x82", "a", "aaa"}, c.what);
}

TEST(SearchScan, EqualsTheReferenceAcrossTheBuffer) {
    // A line end, a CR LF pair and a match, each placed on every side of the buffer's end.
    for (int shift = -9; shift <= 9; ++shift) {
        const std::string before(textFileBufferSize + shift - 4, 'x');
        expectScansAgree(before + "\r\nzq\r\nzq\r\n" + std::string(textFileBufferSize, 'y') + "zq\r\n",
                         {"zq", "xz", "xx\r", "yyz"}, "shift " + std::to_string(shift));
    }
}

TEST(SearchScan, EqualsTheReferenceAtTheFiveHundredthHitAndWhereTheLineCounterTurns) {
    expectScansAgree(repeated(700, catalogueLine("A\\F.MOD", "Tune")), {"mod", "tune", "zz"}, "500 hits");
    // The 16-bit line counter goes negative after line 32,767 and through 0 again after line
    // 65,535: figures and DiscCodes follow it.
    // The long first line keeps line 32,767 away from the end of a read.
    std::string catalogue = std::string(1000, 'y') + "\r\n" + repeated(32764, "x\r\n") + "zq\r\nx\r\nzq\r\n" +
                            repeated(32700, "x\r\n") + "zq\r\n" + repeated(300, "x\r\n") + "zq\r\n";
    expectScansAgree(catalogue, {"zq", "x", "none"}, "more than 65,535 lines");
}

// Texts that begin with a blank, two blanks, an e or an a, CP437 letters, texts of only
// common characters, of two characters, and ones with hits; the scan looks first for the
// bytes of each that the catalogue holds least, so each one takes another way through it.
const std::vector<std::string> textTable = {"zzqqxx", " qzx", "  zq", "eqzx", "aqzx", "\x82\x8a\x90", "e e e", "oe  ",
                                            "dome",   "qj",   "mod",  "Mod",  "  ",   "e.",           "\\",    "s.mod",
                                            "a",      "\x82", "1.",   "ri"};

std::string demoCatalogue() {
    std::string catalogue;
    for (const demo::CatalogueEntry& entry : demo::makeCatalogue(demo::standardSeed))
        catalogue += demo::catalogueLineOf(entry);
    return catalogue;
}

TEST(SearchScan, EqualsTheReferenceOnTheDemoCatalogueForATableOfTexts) {
    expectScansAgree(demoCatalogue(), textTable, "the demo catalogue");
}

// The demo catalogue's layout with every letter and digit but those of ".MOD" drawn from a few
// characters: a guess of which characters are rare fails on it, and texts of those
// characters stop a filter at every other byte.
std::string lettersDrawnFrom(const std::string& alphabet, uint32_t seed) {
    std::mt19937 random(seed);
    std::string catalogue = demoCatalogue();
    for (size_t at = 0; at < catalogue.size(); ++at) {
        if (catalogue.compare(at, 4, ".MOD") == 0) {
            at += 3;
            continue;
        }
        const unsigned char c = static_cast<unsigned char>(catalogue[at]);
        if (std::isalnum(c)) catalogue[at] = alphabet[random() % alphabet.size()];
    }
    return catalogue;
}

TEST(SearchScan, EqualsTheReferenceOnCataloguesOfFewCharactersForATableOfTexts) {
    const std::vector<std::string> fewTexts = {"qzqzqzqx", "qzqxqzqz", "zzzzzzzz", "qjxz19qj", "x9x9", "qz",
                                               "q.mod",    ".mode",    "zq\\",     "mod e",    "jj1x"};
    std::vector<std::string> texts = textTable;
    texts.insert(texts.end(), fewTexts.begin(), fewTexts.end());
    expectScansAgree(lettersDrawnFrom("qz", 37), texts, "letters q and z");
    expectScansAgree(lettersDrawnFrom("qjxz19", 38), texts, "letters qjxz19");
}

// Each character of the table's texts on every line, so that each text's rarest two stand
// together on every line, mostly without the text.
TEST(SearchScan, EqualsTheReferenceWhereTheTextsCharactersAreOnEveryLine) {
    std::string catalogue;
    for (int i = 0; i < 3000; ++i)
        catalogue += catalogueLine("QEZA\\E" + std::to_string(i % 97) + ".MOD",
                                   i % 7 == 0 ? "q Zx e\x82 \x8a d.o.m.e" : "Qz qx E e a\x82\x8a \x90 doMe rI");
    expectScansAgree(catalogue, textTable, "the texts' characters on every line");
}

TEST(SearchScan, EqualsTheReferenceOnRandomCatalogues) {
    std::mt19937 random(16);
    const std::string alphabet =
        "abzqZQAB \\.:\r\n\x1A\x82\x90"
        "09";
    const std::vector<int> weights = {6, 3, 4, 4, 3, 3, 3, 2, 8, 1, 1, 1, 3, 2, 1, 1, 1, 1};
    std::discrete_distribution<int> pick(weights.begin(), weights.end());
    for (int round = 0; round < 120; ++round) {
        const int size = std::uniform_int_distribution<int>(0, 3 * textFileBufferSize)(random);
        std::string catalogue;
        for (int i = 0; i < size; ++i) {
            char c = alphabet[pick(random)];
            if (c == '\x1A' && random() % 4 != 0) c = 'x';  // seldom, or the catalogue ends early
            catalogue += c;
        }
        std::vector<std::string> texts;
        for (int t = 0; t < 4; ++t) {
            std::string text;
            const int length = std::uniform_int_distribution<int>(1, 8)(random);
            for (int i = 0; i < length; ++i) {
                const char c = alphabet[pick(random)];
                text += c == '\r' ? 'z' : c;  // Enter ends the typing, so no text holds a CR
            }
            texts.push_back(text);
        }
        expectScansAgree(catalogue, texts, "round " + std::to_string(round));
    }
}

}  // namespace
