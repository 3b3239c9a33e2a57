/*
 * Checks how a catalogue line number leads to a disc code and a folder, and how a line of text is
 * split into author, name and title or turned into a module path. Most tests are tables of inputs
 * and expected values. The two that need a drive letter call buildCollectionFolders first, inside
 * inChild, since the folder lookups build on it.
 */
#include "app/catalogue.h"

#include <gtest/gtest.h>

#include <string>

#include "app/result_table.h"
#include "tests/support/child_run.h"

namespace {

// Goes by the stored length, so the comparison does not depend on a terminator.
template <uint16_t N>
std::string str(const BoundedText<N>& text) {
    return std::string(text.chars, text.length);
}

Text line(const std::string& text) {
    Text result;
    result.appendBytes(text.data(), static_cast<uint16_t>(text.size()));
    return result;
}

// The path takes the first 38 columns of a line, so text appended here starts at the 39th, where
// the title begins. A longer path would be cut.
std::string padded(const std::string& path) {
    std::string text = path;
    text.resize(38, ' ');
    return text;
}

TEST(Catalogue, DiscCodesOfLineNumbers) {
    // Both sides of each boundary are listed: 2850 still gives 1 and 2851 gives 2. Code 30 lies
    // between 3 and 4 in line order, and 4 holds up to the largest int16_t.
    const struct {
        int16_t line;
        uint8_t code;
    } cases[] = {{1, 1},     {2850, 1},  {2851, 2}, {6152, 2},  {6153, 3},  {8434, 3},
                 {8435, 30}, {9741, 30}, {9742, 4}, {12238, 4}, {12239, 4}, {32767, 4}};
    for (const auto& c : cases) EXPECT_EQ(discCodeForLine(c.line), c.code) << c.line;
}

TEST(Catalogue, DiscDigitsAndCollectionFolders) {
    testing_support::inChild([] {
        buildCollectionFolders('D');
        // Codes 3 and 30 share the digit '3' but not the folder, so the digit alone cannot tell
        // the folder.
        const struct {
            uint8_t code;
            char digit;
            const char* folder;
        } cases[] = {{1, '1', "D:\\MODULES\\AUTHORS.A-F\\"},
                     {2, '2', "D:\\MODULES\\AUTHORS.G-Q\\"},
                     {3, '3', "D:\\MODULES\\AUTHORS.R-Z\\"},
                     {30, '3', "D:\\MODULES\\GROUPS\\"},
                     {4, '4', "D:\\MODULES\\MISC\\"}};
        for (const auto& c : cases) {
            EXPECT_EQ(discDigit(c.code), c.digit);
            EXPECT_EQ(str(collectionFolderFor(c.code)), c.folder);
        }
    });
}

TEST(Catalogue, SplittingALine) {
    // The last '\' or ':' of the whole line parts author from name, even inside the title. With
    // "Part: two.x" the author is therefore the 15 characters of the path and 8 of the blanks
    // after it, cut at 23, and the name is " two", up to the next '.'. The closing '~' is not part
    // of a title.
    const struct {
        const char* what;
        std::string text;
        const char *author, *name, *title;
    } cases[] = {
        {"well formed", padded("AUTHOR\\FILE.MOD") + "Titl~", "AUTHOR", "FILE", "Titl"},
        {"a '.' in the author folder", padded("BRANDT.K\\ECHOES.MOD") + "Echoes of the north~", "BRANDT.K", "ECHOES",
         "Echoes of the north"},
        {"title kept to 20", padded("A\\B.MOD") + "123456789012345678901234~", "A", "B", "12345678901234567890"},
        {"a ':' in the title", padded("AUTHOR\\FILE.MOD") + "Part: two.x~", "AUTHOR\\FILE.MOD        ", " two",
         "Part: two.x"},
        {"a '\\' in the title", padded("AUTHOR\\FILE.MOD") + "AC\\DCMIXTAPES~", "AUTHOR\\FILE.MOD        ", "DCMIXTAP",
         "AC\\DCMIXTAPES"},
        {"neither '\\' nor ':'", "FILENAME.MOD  x", "", "FILENAME", ""},
        {"a name of more than 8", "AUTHOR\\VERYLONGNAME.MOD", "AUTHOR", "VERYLONG", ""},
        {"a '.' in the title only", padded("AUTH\\NAME.MOD") + "v1.2 mix~", "AUTH", "NAME", "v1.2 mix"},
        {"a leading blank", padded(" AUTHOR\\FILE.MOD") + "Tune~", " AUTHOR", "FILE", "Tune"},
        {"39 characters: no title", padded("A\\B.MOD") + "~", "A", "B", ""},
        {"40 characters: one", padded("A\\B.MOD") + "T~", "A", "B", "T"},
        {"an author of 30", padded("ABCDEFGHIJKLMNOPQRSTUVWXYZ1234\\F.MOD"), "ABCDEFGHIJKLMNOPQRSTUVW", "F", ""},
        {"separator first", "\\NAME.MOD", "", "NAME", ""},
        {"empty line", "", "", "", ""},
    };
    for (const auto& c : cases) {
        BoundedText<23> author;
        BoundedText<8> name;
        BoundedText<20> title;
        splitCatalogueLine(line(c.text), author, name, title);
        EXPECT_EQ(str(author), c.author) << c.what;
        EXPECT_EQ(str(name), c.name) << c.what;
        EXPECT_EQ(str(title), c.title) << c.what;
    }
}

TEST(Catalogue, RelativeModulePaths) {
    // Blanks are dropped wherever they stand, and only the first 38 characters count: the title
    // never gets in, and 40 times 'x' leaves 38.
    const struct {
        std::string text;
        const char* path;
    } cases[] = {
        {padded("AUTHOR\\FILE.MOD") + "Title~", "AUTHOR\\FILE.MOD"},
        {padded(" AUTHOR\\FILE.MOD") + "Title~", "AUTHOR\\FILE.MOD"},
        {"AUTH OR\\FI LE.MOD", "AUTHOR\\FILE.MOD"},
        {"", ""},
        {std::string(40, 'x'), "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"},
    };
    for (const auto& c : cases) EXPECT_EQ(str(relativeModulePath(line(c.text))), c.path) << c.text;
}

TEST(Catalogue, ModulePathOfAnEntry) {
    testing_support::inChild([] {
        buildCollectionFolders('E');
        // Entries are numbered from 1 and the arrays from 0, so index 2 is entry 3. Code 30 picks
        // the GROUPS folder.
        resultTable.author[2].assign("KIVEL");
        resultTable.name[2].assign("CLOCKWIS");
        resultTable.discCode[2] = 30;
        EXPECT_EQ(str(modulePathOf(3)), "E:\\MODULES\\GROUPS\\KIVEL\\CLOCKWIS.MOD");
    });
}

}  // namespace
