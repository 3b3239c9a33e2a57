/*
 * Checks one catalogue line against the column form that the browser's splitting relies on, and
 * finds the line range of a disc in the collection table. The checks run from the line's length to
 * its path, file name and title, and the first failure is the answer. Later checks lean on earlier
 * ones: once the length is at least 39, the fixed columns can be read without a bounds test.
 */
#include "app/catalogue.h"

LineForm lineFormOf(const Text& line) {
    if (line.length == 0) return LineForm::empty;
    if (line.length < 39) return LineForm::shorterThanTitle;
    uint16_t pathEnd = 0;  // the module's path: columns 1 up to the first blank
    while (pathEnd < 38 && line.chars[pathEnd] != ' ') ++pathEnd;
    if (pathEnd == 0) return LineForm::pathNotAtColumn1;
    for (uint16_t i = pathEnd; i < 38; ++i)
        if (line.chars[i] != ' ') return LineForm::blankInPath;
    uint16_t separators = 0, separator = 0;
    for (uint16_t i = 0; i < pathEnd; ++i)
        if (line.chars[i] == '\\') {
            ++separators;
            separator = i;
        }
    // A separator at index 0 means an empty folder name.
    if (separators != 1 || separator == 0) return LineForm::notFolderAndFile;
    for (uint16_t i = 0; i < pathEnd; ++i)
        if (line.chars[i] == ':') return LineForm::colonInPath;
    uint16_t dot = static_cast<uint16_t>(separator + 1);
    while (dot < pathEnd && line.chars[dot] != '.') ++dot;
    const uint16_t nameLength = static_cast<uint16_t>(dot - separator - 1);
    // In KIVEL\CLOCKWIS.MOD the separator is at 5 and the dot at 14, so the length is 14 - 5 - 1 =
    // 8. A name without a dot ends here too.
    if (nameLength == 0 || nameLength > 8 || dot == pathEnd) return LineForm::fileNameLength;
    const char* extension = ".MOD";
    for (uint16_t i = 0; i < 4; ++i) {
        const char c = dot + i < pathEnd ? line.chars[dot + i] : 0;
        const char upper = c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
        if (upper != extension[i]) return LineForm::notModExtension;
    }
    // The four characters matched, but more may follow: .MODX is refused here.
    if (dot + 4 != pathEnd) return LineForm::notModExtension;
    for (uint16_t i = 38; i < line.length; ++i)
        if (line.chars[i] == '\\' || line.chars[i] == ':') return LineForm::separatorInTitle;
    return LineForm::sound;
}

// With no match the result is collectionCount, one past the last valid index.
uint16_t firstCollectionOf(uint8_t disc) {
    for (uint16_t i = 0; i < collectionCount; ++i)
        if (collections[i].disc == disc) return i;
    return collectionCount;
}

int16_t firstLineOfDisc(uint8_t disc) { return static_cast<int16_t>(collections[firstCollectionOf(disc)].base + 1); }

// Later rows override earlier ones, so disc 3 ends with its groups, at 8434 + 1307 = 9741. A disc
// that is not in the table gives 0.
int16_t lastLineOfDisc(uint8_t disc) {
    int16_t last = 0;
    for (const Collection& collection : collections)
        if (collection.disc == disc) last = static_cast<int16_t>(collection.base + collection.count);
    return last;
}
