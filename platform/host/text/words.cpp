/*
 * Cuts text into words or separated pieces. Words only views its line and moves at_ past whatever
 * it hands out, so the characters must outlive the object.
 */
#include "platform/host/text/words.h"

#include <algorithm>

namespace host {

namespace {

bool blank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

}  // namespace

void Words::skipBlanks() {
    while (at_ < line_.size() && blank(line_[at_])) ++at_;
}

bool Words::next(std::string& word) {
    skipBlanks();
    if (at_ == line_.size()) return false;
    const size_t start = at_;
    while (at_ < line_.size() && !blank(line_[at_])) ++at_;
    word.assign(line_, start, at_ - start);
    return true;
}

bool Words::fileName(std::string& name) {
    skipBlanks();
    if (at_ == line_.size() || line_[at_] != '"') return next(name);
    const size_t start = ++at_;
    const size_t end = line_.find('"', start);
    name.assign(line_, start, (end == std::string_view::npos ? line_.size() : end) - start);
    // Steps over the closing quote, so that the next word is looked for behind it.
    at_ = end == std::string_view::npos ? line_.size() : end + 1;
    return !name.empty();
}

std::vector<std::string> piecesOf(std::string_view text, char separator) {
    std::vector<std::string> pieces;
    for (size_t start = 0; start < text.size();) {
        // Without a further separator, npos is cut to the text's size. "a,,b" gives "a", "" and
        // "b"; "a," gives "a" alone.
        const size_t end = std::min(text.find(separator, start), text.size());
        pieces.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
    return pieces;
}

}  // namespace host
