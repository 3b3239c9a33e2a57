#include "platform/host/text/words.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace {

// The words a stream's >> reads, and a FILE line's name as the cue sheet's rule reads it with
// a stream: the reader must read every line alike.
std::vector<std::string> streamWords(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

std::vector<std::string> readerWords(const std::string& line) {
    host::Words words(line);
    std::vector<std::string> all;
    for (std::string word; words.next(word);) all.push_back(word);
    return all;
}

bool streamFileName(const std::string& line, std::string& name) {
    std::istringstream in(line);
    std::string command;
    in >> command >> std::ws;
    if (in.peek() == '"') {
        in.get();
        return static_cast<bool>(std::getline(in, name, '"')) && !name.empty();
    }
    return static_cast<bool>(in >> name);
}

const std::string lines[] = {
    "",
    "   ",
    "FILE \"disc one.bin\" BINARY",
    "FILE disc.bin BINARY",
    "  TRACK 01   MODE1/2352",
    "\tINDEX\t01\t00:00:00\t",
    "FILE \"\" BINARY",
    "FILE \"unterminated name",
    "FILE \"",
    "FILE",
    "FILE  \"a\"b c",
    "a\vb\fc\rd\ne",
    "/dev/sr0 /media/cd\\040rom iso9660 ro 0 0",
    "\xEF\xBB\xBF"
    "FILE x.bin",
};

TEST(Words, AreReadAsAStreamReadsThem) {
    for (const std::string& line : lines) {
        EXPECT_EQ(readerWords(line), streamWords(line)) << line;
        std::string expected, name;
        const bool streamFound = streamFileName(line, expected);
        host::Words words(line);
        std::string command;
        words.next(command);
        EXPECT_EQ(words.fileName(name), streamFound) << line;
        if (streamFound) {
            EXPECT_EQ(name, expected) << line;
        }
    }
}

TEST(Words, GoOnAfterAQuotedName) {
    host::Words words("FILE \"my disc.bin\" BINARY");
    std::string command, name, type;
    ASSERT_TRUE(words.next(command));
    ASSERT_TRUE(words.fileName(name));
    ASSERT_TRUE(words.next(type));
    EXPECT_EQ(name, "my disc.bin");
    EXPECT_EQ(type, "BINARY");
    EXPECT_FALSE(words.next(type));
    EXPECT_EQ(type, "BINARY") << "a word asked for past the end leaves the word as it was";
}

// Lines and PATH entries as getline reads them from a stream, on the edges where splitting
// differs: empty pieces, a separator first or last, none at all.
TEST(Words, PiecesAreThoseGetlineReads) {
    for (const std::string text : {"", "a", "a\n", "a\n\nb", "\n", "\n\n", "x:y", ":a::b:", "::"}) {
        const char separator = text.find(':') != std::string::npos ? ':' : '\n';
        std::istringstream in(text);
        std::vector<std::string> expected;
        for (std::string piece; std::getline(in, piece, separator);) expected.push_back(piece);
        EXPECT_EQ(host::piecesOf(text, separator), expected) << text;
    }
}

}  // namespace
