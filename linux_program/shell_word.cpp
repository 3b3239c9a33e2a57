/*
 * Quotes a text character by character: it's becomes 'it'\''s', and an empty text ''.
 */
#include "linux_program/shell_word.h"

namespace host {

std::string shellWord(const std::string& text) {
    std::string word = "'";
    for (char c : text) word += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return word + "'";
}

}  // namespace host
