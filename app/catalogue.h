// The catalogue VORLANDA.DAT, opened at start-up and read forward from its first line, and
// the disc layout that a line's number and text map to.
#pragma once

#include <stdint.h>

#include "common/bounded_text.h"

// DiscCodes: discs 1, 2 and 4; 3 the authors and 30 the groups of disc 3; 0 no entry.
constexpr uint8_t discCodeNone = 0;

// The layout of the collection: its five collections in catalogue order, each one's lines
// right after those of the one before, and where each lies.
struct Collection {
    uint8_t disc;
    uint8_t discCode;
    const char* folder;  // behind the drive letter
    int16_t base;        // the catalogue lines before its first one
    uint16_t count;      // its catalogue lines
    // A module that tells the disc in the drive, behind the folder: given for the first
    // collection of each disc.
    const char* probe;
};

constexpr uint16_t collectionCount = 5;
extern const Collection collections[collectionCount];

// The five collection folders, built at start-up behind the CD-ROM drive's letter, in the
// order of the collections.
extern Text CollectionFolder[collectionCount];

void buildCollectionFolders(char driveLetter);

// VORLANDA.DAT in the program folder, opened once at start-up and kept open; closed when
// the system quits. An input/output failure in any catalogue operation ends the system.
void openCatalogue();
void closeCatalogue();

void rewindCatalogue();
bool catalogueAtEnd();
void readCatalogueLine(Text& line);
// Reads on to the next line that holds the text (its letters given as capitals), as
// findLineHolding does; true with that line, false at the end or where the read buffer
// runs out. linesPassed counts the lines read before it.
bool findCatalogueLine(const Text& upperText, uint16_t& linesPassed, Text& line);

uint8_t discCodeForLine(int16_t lineNumber);
// Empty for a DiscCode that names no collection.
Text collectionFolderFor(uint8_t discCode);
char discDigit(uint8_t discCode);

// The text fields of a result entry, split from the whole line as from a DOS path.
void splitCatalogueLine(const Text& line, BoundedText<23>& author, BoundedText<8>& name, BoundedText<20>& title);
// Columns 1-38 with every blank removed.
Text relativeModulePath(const Text& line);
// The full module path of a result entry (1-based).
Text modulePathOf(int16_t entry);
