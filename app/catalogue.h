// The catalogue VORLANDA.DAT, opened at start-up and read forward from its first line, and
// the disc layout that a line's number and text map to.
#pragma once

#include <stdint.h>

#include "common/bounded_text.h"
#include "common/catalogue_scan.h"
#include "common/text_file.h"

// DiscCodes: discs 1, 2 and 4; 3 the authors and 30 the groups of disc 3; 0 no entry.
constexpr uint8_t discCodeNone = 0;

// The layout of the collection: its five collections in catalogue order, each one's lines
// right after those of the one before, and where each lies.
struct Collection {
    uint8_t disc;
    uint8_t discCode;
    int16_t base = 0;    // the catalogue lines before its first one: laid out below
    uint16_t count;      // its catalogue lines
    const char* folder;  // behind the drive letter
    // A module that tells the disc in the drive, behind the folder: given for the first
    // collection of each disc.
    const char* probe;
};

constexpr uint16_t collectionCount = 5;

struct CollectionTable {
    Collection rows[collectionCount];
};

constexpr CollectionTable laidOut(CollectionTable table) {
    int16_t base = 0;
    for (Collection& row : table.rows) {
        row.base = base;
        base = static_cast<int16_t>(base + row.count);
    }
    return table;
}

// The collection table's rows, laid out at compile time.
// clang-format off
constexpr CollectionTable collectionLayout() {
    return laidOut({{
        {.disc = 1, .discCode = 1,  .count = 2850, .folder = ":\\MODULES\\AUTHORS.A-F\\", .probe = "ZOLVIK\\AERODROM.MOD"},
        {.disc = 2, .discCode = 2,  .count = 3302, .folder = ":\\MODULES\\AUTHORS.G-Q\\", .probe = "PRENTUL\\ART_OF_F.MOD"},
        {.disc = 3, .discCode = 3,  .count = 2282, .folder = ":\\MODULES\\AUTHORS.R-Z\\", .probe = "KIVEL\\CLOCKWIS.MOD"},
        {.disc = 3, .discCode = 30, .count = 1307, .folder = ":\\MODULES\\GROUPS\\",      .probe = nullptr},
        {.disc = 4, .discCode = 4,  .count = 2497, .folder = ":\\MODULES\\MISC\\",        .probe = "CHIPTUNE.A-F\\22ST_CT_.MOD"},
    }});
}
// clang-format on

// The table, held once (a variable defined in the header would be one per object file for
// the DOS program's linker, which then misplaces some references to it).
extern const Collection collections[collectionCount];

// The collection's own catalogue: the lines up to the last collection's last one.
constexpr int16_t collectionLines = static_cast<int16_t>(collectionLayout().rows[collectionCount - 1].base +
                                                         collectionLayout().rows[collectionCount - 1].count);

// The collection a line lies in, by its number alone: each later collection overrides the
// one before, so a line beyond the last collection still counts as one of it.
uint16_t collectionOfLine(int16_t lineNumber);

// The first collection of a disc, and the catalogue lines of that disc: from the first line
// of its first collection to the last of its last (for --check; no part of the DOS program).
uint16_t firstCollectionOf(uint8_t disc);
int16_t firstLineOfDisc(uint8_t disc);
int16_t lastLineOfDisc(uint8_t disc);

// The five collection folders, built at start-up behind the CD-ROM drive's letter, in the
// order of the collections.
extern Text collectionFolder[collectionCount];

void buildCollectionFolders(char driveLetter);
// A collection's folder behind a drive letter.
Text collectionFolderOn(char driveLetter, uint16_t collection);

// The disc in a drive, told by the probe modules tried in the order of the discs: the first
// collection of the first disc whose probe exists (exists(path) tests a full path behind the
// drive's collection folders), or -1 when none does.
template <typename Exists>
int16_t collectionToldByProbes(const Text (&folders)[collectionCount], Exists exists) {
    for (uint16_t i = 0; i < collectionCount; ++i) {
        if (collections[i].probe == nullptr) continue;
        Text probe;
        probe.append(folders[i]);
        probe.append(collections[i].probe);
        if (exists(probe)) return static_cast<int16_t>(i);
    }
    return -1;
}

// VORLANDA.DAT in the program folder, opened once at start-up and kept open; closed when
// the system quits. An input/output failure in any catalogue operation ends the system.
void openCatalogue();
void closeCatalogue();

void rewindCatalogue();
bool catalogueAtEnd();
void readCatalogueLine(Text& line);
// Reads on to the next line that holds the text, as findLineHolding does; true with that line, false at the end or
// where the read buffer runs out. linesPassed counts the lines read before it.
bool findCatalogueLine(SoughtText& text, platform::ByteCount& linesPassed, Text& line);

uint8_t discCodeForLine(int16_t lineNumber);
// Empty for a DiscCode that names no collection.
Text collectionFolderFor(uint8_t discCode);
char discDigit(uint8_t discCode);

// The text fields of a result entry, split from the whole line as from a DOS path.
void splitCatalogueLine(const Text& line, BoundedText<23>& author, BoundedText<8>& name, BoundedText<20>& title);
// Whether a line is in the catalogue's form: the module's path (FOLDER\FILE.MOD, a file name
// of 1 to 8 characters) from column 1, blanks up to column 38, the title from column 39
// with no '\' or ':' in it, and one last character. The system never asks (a malformed line
// is read for whatever its fields give); this is for those who write catalogues, and no part
// of the DOS program.
enum class LineForm {
    sound,
    empty,
    shorterThanTitle,
    pathNotAtColumn1,
    blankInPath,
    notFolderAndFile,
    colonInPath,
    fileNameLength,
    notModExtension,
    separatorInTitle,
};
LineForm lineFormOf(const Text& line);

// Columns 1-38 with every blank removed.
Text relativeModulePath(const Text& line);
// The full module path of a result entry (1-based).
Text modulePathOf(int16_t entry);
