/*
 * Checks the generated demo collection: its catalogue, the bytes of a module, and the folders
 * written to disk. A seed gives makeCatalogue an ordered list of entries; catalogueLineOf turns an
 * entry into its line of text, makeModule into its module, and writeCollection lays everything out
 * below a folder. An entry's place in that list decides its collection, and with it the disc and
 * folder, so the order matters as much as the content.
 */
#include "linux_program/demo_collection/demo_collection.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "app/catalogue.h"
#include "tests/support/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using testing_support::contentOf;

// The demo is laid out by the system's own table, whose collections each begin where the
// one before ends.
TEST(DemoCollection, TheSystemsTableIsLaidOutByItsCounts) {
    static_assert(collectionLines == 12238);
    // Each base is the sum of the counts before it: 2850 lines in the first collection put the
    // second at 2850, and its 3302 lines put the third at 6152.
    const int16_t bases[collectionCount] = {0, 2850, 6152, 8434, 9741};
    for (uint16_t i = 0; i < collectionCount; ++i) EXPECT_EQ(collections[i].base, bases[i]) << i;
    EXPECT_EQ(demo::makeCatalogue(demo::standardSeed).size(), static_cast<size_t>(collectionLines));
}

TEST(DemoCollection, CatalogueFollowsTheDiscRanges) {
    const std::vector<demo::CatalogueEntry> entries = demo::makeCatalogue(demo::standardSeed);
    ASSERT_EQ(entries.size(), 12238u);
    const struct {
        int firstLine, lastLine;
        char firstLetter, lastLetter;
    } authorRanges[] = {{1, 2850, 'A', 'F'}, {2851, 6152, 'G', 'Q'}, {6153, 8434, 'R', 'Z'}};
    // These entries have to be present whatever the seeded names are. They are left out of the
    // letter check because their authors need not fit the range, as ZOLVIK among A to F.
    const std::set<std::string> probes = {"ZOLVIK\\AERODROM", "PRENTUL\\ART_OF_F", "KIVEL\\CLOCKWIS",
                                          "CHIPTUNE.A-F\\22ST_CT_"};
    std::set<std::string> seen;
    bool accented = false, dottedAuthor = false;
    for (size_t i = 0; i < entries.size(); ++i) {
        const demo::CatalogueEntry& entry = entries[i];
        const int line = static_cast<int>(i + 1);
        const std::string key = entry.author + "\\" + entry.name;
        // Author and name make up the path on the disc, so a second entry with the same pair could
        // overwrite the first one's module.
        EXPECT_TRUE(seen.insert(key).second) << "twice: " << key;
        EXPECT_LE(entry.name.size(), 8u) << key;
        EXPECT_FALSE(entry.name.empty());
        EXPECT_EQ(entry.title.find_first_of("\\:"), std::string::npos) << key;
        for (const auto& range : authorRanges)
            if (line >= range.firstLine && line <= range.lastLine && !probes.count(key)) {
                EXPECT_GE(entry.author[0], range.firstLetter) << line;
                EXPECT_LE(entry.author[0], range.lastLetter) << line;
            }
        const std::string text = demo::catalogueLineOf(entry);
        // 255 characters of text and the two of the line ending.
        EXPECT_LE(text.size(), 257u);
        EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
        // The first space has to come right after the path; a blank within an author or name would
        // end the path too early.
        EXPECT_EQ(text.find(' '), (entry.author + "\\" + entry.name + ".MOD").size()) << text;
        // Read as unsigned char, since with a signed char no value would reach 0x80.
        for (unsigned char c : entry.title) accented = accented || c >= 0x80;
        // Only the author collections count, as folders in the others, such as CHIPTUNE.A-F, have
        // a dot anyway.
        dottedAuthor = dottedAuthor || (line <= 8434 && entry.author.find('.') != std::string::npos);
    }
    EXPECT_TRUE(accented);
    EXPECT_TRUE(dottedAuthor);
    EXPECT_EQ(entries[0].author.substr(0, 1), "A");
    for (const std::string& probe : probes) EXPECT_TRUE(seen.count(probe)) << probe;
}

TEST(DemoCollection, SameSeedSameSet) {
    const auto first = demo::makeCatalogue(demo::standardSeed);
    const auto second = demo::makeCatalogue(demo::standardSeed);
    // Every 97th entry is enough to sample the whole list, 127 of them, without making all the
    // modules twice.
    for (size_t i = 0; i < first.size(); i += 97) {
        EXPECT_EQ(demo::catalogueLineOf(first[i]), demo::catalogueLineOf(second[i]));
        EXPECT_EQ(demo::makeModule(first[i], demo::standardSeed), demo::makeModule(second[i], demo::standardSeed));
    }
    EXPECT_NE(demo::catalogueLineOf(demo::makeCatalogue(1)[5]), demo::catalogueLineOf(first[5]));
}

TEST(DemoCollection, ModulesAreFourChannelModulesWithTheirTitle) {
    const demo::CatalogueEntry entry = {"ZOLVIK", "AERODROM", "Aerodrome over the sea"};
    const std::string module = demo::makeModule(entry, demo::standardSeed);
    // The title field of a module is 20 bytes, so the 22 characters of this title lose their last
    // two.
    EXPECT_EQ(module.substr(0, 20), std::string("Aerodrome over the s"));
    // 20 bytes of title, 31 sample headers of 30 bytes, the length and restart bytes and the 128
    // entries of the order table come before the mark: 20 + 930 + 2 + 128 = 1080.
    EXPECT_EQ(module.substr(1080, 4), "M.K.");
    const int positions = static_cast<unsigned char>(module[950]);
    EXPECT_GE(positions, 1);
    int highestPattern = 0;
    // The whole table is searched, not only the positions played, because the number of patterns
    // stored follows from its highest entry.
    for (int i = 0; i < 128; ++i)
        highestPattern = std::max(highestPattern, int(static_cast<unsigned char>(module[952 + i])));
    size_t samples = 0;
    for (int sample = 0; sample < 31; ++sample) {
        // The sample's length follows its 22-byte name. It is big-endian and counts words of two
        // bytes, hence the doubling.
        const size_t at = 20 + 30 * static_cast<size_t>(sample) + 22;
        samples += 2 * ((static_cast<unsigned char>(module[at]) << 8) | static_cast<unsigned char>(module[at + 1]));
    }
    // A pattern is 64 rows of 4 channels with 4 bytes each, 1024 bytes, and patterns are numbered
    // from 0. The exact size shows that no sample is cut short and nothing trails behind.
    EXPECT_EQ(module.size(), 1084 + 1024 * static_cast<size_t>(highestPattern + 1) + samples);
    int notes = 0;
    // The 256 cells of the first pattern; the second byte of a cell is the low part of the note's
    // period, and is 0 where no note is struck.
    for (int cell = 0; cell < 256; ++cell) notes += module[1084 + cell * 4 + 1] != 0;
    EXPECT_GT(notes, 8) << "a tune, not silence";
}

TEST(DemoCollection, EveryCatalogueModuleIsOnItsDisc) {
    testing_support::TempFolder folder;
    std::string error;
    // Below any real count, so that a first report of 0 passes.
    int lastDone = -1;
    ASSERT_TRUE(demo::writeCollection(
        folder.path(), demo::standardSeed,
        [&](int done, int total) {
            EXPECT_GE(done, lastDone);
            EXPECT_EQ(total, 12238);
            lastDone = done;
        },
        error))
        << error;
    EXPECT_EQ(lastDone, 12238);
    const auto entries = demo::makeCatalogue(demo::standardSeed);
    std::string catalogue;
    for (const auto& entry : entries) catalogue += demo::catalogueLineOf(entry);
    EXPECT_EQ(contentOf(folder.path() / "VORLANDA.DAT"), catalogue);

    const char* const folders[collectionCount] = {"AUTHORS.A-F", "AUTHORS.G-Q", "AUTHORS.R-Z", "GROUPS", "MISC"};
    // Runs on from one collection to the next and is not reset, which works because the
    // collections follow each other without gaps.
    size_t line = 0;
    for (uint16_t c = 0; c < collectionCount; ++c) {
        for (int i = 0; i < collections[c].count; ++i, ++line) {
            const fs::path module = folder.path() / ("DISC" + std::to_string(collections[c].disc)) / "MODULES" /
                                    folders[c] / entries[line].author / (entries[line].name + ".MOD");
            // Stops at the first missing module instead of reporting thousands.
            ASSERT_TRUE(fs::is_regular_file(module)) << module;
        }
    }
    EXPECT_TRUE(fs::exists(folder.path() / "DISC3/MODULES/GROUPS"));
    // A writer that put every folder on every disc would pass the checks above, but not this one.
    EXPECT_FALSE(fs::exists(folder.path() / "DISC1/MODULES/GROUPS"));
    EXPECT_TRUE(fs::exists(folder.path() / "DISC4/MODULES/MISC/CHIPTUNE.A-F/22ST_CT_.MOD"));
}

}  // namespace
