#include "app/catalogue.h"

#include "app/browser_state.h"
#include "app/io_failure.h"
#include "app/result_table.h"
#include "common/number_text.h"
#include "common/text_file.h"

Text CollectionFolder[5];

namespace {

TextFile catalogueFile;

const char* const collectionFolderNames[5] = {
    ":\\MODULES\\AUTHORS.A-F\\", ":\\MODULES\\AUTHORS.G-Q\\", ":\\MODULES\\AUTHORS.R-Z\\",
    ":\\MODULES\\GROUPS\\",      ":\\MODULES\\MISC\\",
};

void openAtFirstLine() {
    Text path;
    path.append(ProgramFolder);
    path.append("VORLANDA.DAT");
    checkIo(openTextFile(catalogueFile, path.cString()));
}

}  // namespace

void buildCollectionFolders(char driveLetter) {
    for (uint16_t i = 0; i < 5; ++i) {
        CollectionFolder[i].clear();
        CollectionFolder[i].append(driveLetter);
        CollectionFolder[i].append(collectionFolderNames[i]);
    }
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

uint8_t discCodeForLine(int16_t lineNumber) {
    uint8_t code = 1;
    if (lineNumber > 2850) code = 2;
    if (lineNumber > 6152) code = 3;
    if (lineNumber > 8434) code = 30;
    if (lineNumber > 9741) code = 4;
    return code;
}

Text collectionFolderFor(uint8_t discCode) {
    switch (discCode) {
        case 1: return CollectionFolder[0];
        case 2: return CollectionFolder[1];
        case 3: return CollectionFolder[2];
        case 30: return CollectionFolder[3];
        case 4: return CollectionFolder[4];
        default: return Text();
    }
}

char discDigit(uint8_t discCode) { return numberText(discCode).at(1); }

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
    if (line.length > 39) title.appendBytes(line.chars + 38, static_cast<uint16_t>(line.length - 39));
}

Text relativeModulePath(const Text& line) {
    Text path;
    const uint16_t end = line.length < 38 ? line.length : 38;
    for (uint16_t i = 0; i < end; ++i)
        if (line.chars[i] != ' ') path.append(line.chars[i]);
    return path;
}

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
