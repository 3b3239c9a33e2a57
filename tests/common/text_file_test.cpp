/*
 * Checks the text file reader and the file-existence test against real files in a temporary folder
 * that stands in for drive C:. Each line case writes its bytes to a file, reads them back to the
 * end and compares the resulting lines with a list. Mapping the drive changes the machine state
 * behind host::pc(), so the test bodies do that work through inChild.
 */
#include "common/text_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/file_exists.h"
#include "platform/host/pc.h"
#include "tests/support/child_run.h"
#include "tests/support/temp_folder.h"

namespace {

using testing_support::TempFolder;

// Reads every line of the file as the system would, until it is at its end.
std::vector<std::string> linesOf(const std::string& bytes) {
    TempFolder folder;
    folder.write("T.TXT", bytes);
    // Drives count from 0 for A:, so 2 is the C: of the path opened below.
    host::pc().drives.map(2, std::make_shared<host::FolderDrive>(folder.path()));
    host::pc().drives.setCurrentDrive(2);
    TextFile file;
    EXPECT_EQ(openTextFile(file, "C:\\T.TXT"), 0);
    std::vector<std::string> lines;
    for (;;) {
        bool atEnd = false;
        // The end must be asked for before each read: a read past it also returns 0 with an empty
        // line, just like a real blank line.
        EXPECT_EQ(textFileAtEnd(file, atEnd), 0);
        // The cap ends the loop should the end never be reported.
        if (atEnd || lines.size() > 100000) break;
        Text line;
        EXPECT_EQ(readTextLine(file, line), 0);
        // Built from pointer and length, so a zero byte within a line is kept.
        lines.emplace_back(line.chars, line.length);
    }
    // Past the end a read gives an empty line.
    Text after;
    EXPECT_EQ(readTextLine(file, after), 0);
    EXPECT_EQ(after.length, 0);
    EXPECT_EQ(closeTextFile(file), 0);
    return lines;
}

typedef std::vector<std::string> Lines;

TEST(TextFile, LineRules) {
    const std::string long300(300, 'x');
    // Longer than a 16-bit count.
    const std::string long65636(65636, 'x');
    // 65,636 is 100 more than 65,536, so a length wrapped to 16 bits would give 100 characters,
    // not 255.
    const struct {
        const char* what;
        std::string bytes;
        Lines lines;
        // clang-format off
    } cases[] = {
        {"CR LF", "ab\r\ncd\r\n", {"ab", "cd"}},
        {"CR alone", "ab\rcd\r", {"ab", "cd"}},
        {"LF alone is a character", "ab\ncd\n", {"ab\ncd\n"}},
        {"LF CR", "ab\n\rcd", {"ab\n", "cd"}},
        {"missing last line end", "ab\r\ncd", {"ab", "cd"}},
        {"empty lines count", "\r\n\r\nx\r\n", {"", "", "x"}},
        {"empty file", "", {}},
        {"Ctrl-Z first", "\x1A" "ab\r\n", {}},
        {"Ctrl-Z ends a line and the file", "ab\x1A" "cd\r\nef\r\n", {"ab"}},
        {"CR LF then Ctrl-Z", "ab\r\ncd\r\n\x1A", {"ab", "cd"}},
        {"300 characters keep 255", long300 + "\r\nnext\r\n", {std::string(255, 'x'), "next"}},
        {"65,636 characters keep 255", long65636 + "\r\nnext\r\n", {std::string(255, 'x'), "next"}},
        {"every byte value but CR and Ctrl-Z", std::string("\x00\x01\xFF\x7F\x0A", 5) + "\r\n",
         {std::string("\x00\x01\xFF\x7F\x0A", 5)}},
    };
    // clang-format on
    testing_support::inChild([&cases] {
        for (const auto& c : cases) EXPECT_EQ(linesOf(c.bytes), c.lines) << c.what;
    });
}

TEST(TextFile, LinesAcrossTheReadBuffer) {
    // Lines that straddle the buffer's edge, a CR LF split by it among them.
    std::string bytes;
    Lines expected;
    for (int i = 0; bytes.size() < 3 * textFileBufferSize; ++i) {
        std::string line(static_cast<size_t>(i % 97), static_cast<char>('a' + i % 26));
        bytes += line + "\r\n";
        expected.push_back(line);
    }
    testing_support::inChild([&] { EXPECT_EQ(linesOf(bytes), expected); });
}

TEST(FileExists, OpensAndClosesWithoutReporting) {
    TempFolder folder;
    folder.write("SUB/FILE.MOD", "x");
    testing_support::inChild([&folder] {
        host::pc().drives.map(2, std::make_shared<host::FolderDrive>(folder.path()));
        EXPECT_TRUE(fileExists("C:\\SUB\\FILE.MOD"));
        // Case is ignored in both drive letter and path.
        EXPECT_TRUE(fileExists("c:\\sub\\file.mod"));
        EXPECT_FALSE(fileExists("C:\\SUB\\OTHER.MOD"));
        // A directory does not count as a file.
        EXPECT_FALSE(fileExists("C:\\SUB"));
        EXPECT_FALSE(fileExists("Q:\\SUB\\FILE.MOD"));
        EXPECT_FALSE(fileExists(""));
    });
}

}  // namespace
