// The words of a line of text as a stream's >> reads them: runs of characters between blanks
// (space, tab, line feed, vertical tab, form feed, carriage return), and the lines of a text;
// for the cue sheets, TOC files, mount tables, scripts and settings the host reads.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace host {

class Words {
public:
    explicit Words(std::string_view line) : line_(line) {}

    // The next word; false, with the word as it was, when none is left.
    bool next(std::string& word);
    // The file name of a FILE line: in quotes (blanks and all, up to the closing quote or the
    // line's end; false when they hold nothing) or one word.
    bool fileName(std::string& name);

private:
    void skipBlanks();

    std::string_view line_;
    size_t at_ = 0;
};

// The pieces of a text between its separators (its lines, with '\n'), as getline reads them
// one by one: none after a separator at the very end.
std::vector<std::string> piecesOf(std::string_view text, char separator);

}  // namespace host
