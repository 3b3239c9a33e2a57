/*
 * Keeps the catalogue open in a single text file and turns its lines into disc codes, result
 * fields and module paths. The read calls share one position in that file, so a rewind affects
 * whoever reads next. Paths rest on the collection folders, which stay empty until they have been
 * built for a drive letter.
 */
#include "app/catalogue.h"

#include "app/browser_state.h"
#include "app/io_failure.h"
#include "app/result_table.h"
#include "common/number_text.h"
#include "common/text_file.h"

namespace {
constexpr CollectionTable layout = collectionLayout();
}  // namespace

static_assert(collectionCount == 5, "one initializer a collection");
// An array cannot be initialised from another array, so the rows are copied one at a time; a new
// collection needs its own entry here as well as in the layout.
constinit const Collection collections[collectionCount] = {layout.rows[0], layout.rows[1], layout.rows[2],
                                                           layout.rows[3], layout.rows[4]};

Text collectionFolder[collectionCount];

namespace {

TextFile catalogueFile;

void openAtFirstLine() {
    Text path;
    path.append(programFolder);
    path.append("VORLANDA.DAT");
    checkIo(openTextFile(catalogueFile, path.cString()));
}

}  // namespace

void buildCollectionFolders(char driveLetter) {
    for (uint16_t i = 0; i < collectionCount; ++i) collectionFolder[i] = collectionFolderOn(driveLetter, i);
}

Text collectionFolderOn(char driveLetter, uint16_t collection) {
    Text folder;
    folder.append(driveLetter);
    folder.append(collections[collection].folder);
    return folder;
}

void openCatalogue() { openAtFirstLine(); }

void closeCatalogue() { checkIo(closeTextFile(catalogueFile)); }

void rewindCatalogue() { openAtFirstLine(); }

bool catalogueAtEnd() {
    bool atEnd = false;
    checkIo(textFileAtEnd(catalogueFile, atEnd));
    return atEnd;
}

void readCatalogueLine(Text& line) { checkIo(readTextLine(catalogueFile, line)); }

bool findCatalogueLine(SoughtText& text, platform::ByteCount& linesPassed, Text& line) {
    bool found = false;
    checkIo(findLineHolding(catalogueFile, text, linesPassed, line, found));
    return found;
}

uint16_t collectionOfLine(int16_t lineNumber) {
    uint16_t found = 0;
    for (uint16_t i = 1; i < collectionCount; ++i)
        if (lineNumber > collections[i].base) found = i;
    return found;
}

uint8_t discCodeForLine(int16_t lineNumber) { return collections[collectionOfLine(lineNumber)].discCode; }

Text collectionFolderFor(uint8_t discCode) {
    for (uint16_t i = 0; i < collectionCount; ++i)
        if (collections[i].discCode == discCode) return collectionFolder[i];
    return Text();
}

char discDigit(uint8_t discCode) { return numberText(discCode).at(1); }

// For ZOLVIK\AERODROM.MOD the separator is 7: six characters before it are the author, and the
// name starts at index 7 and stops at the dot. Without a separator the author is empty and the
// name starts at column 1.
void splitCatalogueLine(const Text& line, BoundedText<23>& author, BoundedText<8>& name, BoundedText<20>& title) {
    uint16_t separator = 0;  // 1-based position of the last '\' or ':'
    for (uint16_t i = 0; i < line.length; ++i)
        if (line.chars[i] == '\\' || line.chars[i] == ':') separator = static_cast<uint16_t>(i + 1);

    author.clear();
    if (separator > 1) author.appendBytes(line.chars, static_cast<uint16_t>(separator - 1));

    uint16_t nameEnd = separator;
    while (nameEnd < line.length && line.chars[nameEnd] != '.') ++nameEnd;
    name.clear();
    name.appendBytes(line.chars + separator, static_cast<uint16_t>(nameEnd - separator));

    title.clear();
    // Leaves off the line's last character: a line of 59 gives the 20 characters from column 39,
    // one of 39 or fewer an empty title.
    if (line.length > 39) title.appendBytes(line.chars + 38, static_cast<uint16_t>(line.length - 39));
}

Text relativeModulePath(const Text& line) {
    Text path;
    const uint16_t end = line.length < 38 ? line.length : 38;
    for (uint16_t i = 0; i < end; ++i)
        if (line.chars[i] != ' ') path.append(line.chars[i]);
    return path;
}

// The split dropped the separator and the extension, so both are put back here.
Text modulePathOf(int16_t entry) {
    const int16_t index = static_cast<int16_t>(entry - 1);
    Text path;
    path.append(collectionFolderFor(resultTable.discCode[index]));
    path.append(resultTable.author[index]);
    path.append('\\');
    path.append(resultTable.name[index]);
    path.append(".MOD");
    return path;
}
