#include "app/search.h"

#include "app/catalogue.h"
#include "app/key_codes.h"
#include "app/result_table.h"
#include "common/number_text.h"
#include "common/upper_copy.h"
#include "display/screen.h"
#include "platform/platform.h"

namespace {

constexpr uint16_t longestText = 8;

Text searchText;
// The figures of the line read before, drawn or not; they carry over from one search to
// the next.
int16_t lastShownPercent = 0;
int16_t lastShownCount = 0;

void drawSearchScreen() {
    fillBlocks(7);
    drawFrame(15, 8, 65, 11);
    writeAt(18, 9, white, greyGreen, "cha\x8Cne de recherche (2 \x85 8 chars)  \x10        \x11");
}

// False when the user leaves with Esc.
bool readSearchText() {
    searchText.clear();
    for (;;) {
        writeAt(54, 9, greyGreen, greyGreen, "        ");
        searchText.cut(longestText);
        writeAt(54, 9, yellow, greyGreen, searchText);
        const uint8_t code = platform::readKey();
        if (code == keyEsc) return false;
        if (code == keyBackspace) {
            if (!searchText.empty()) searchText.cut(static_cast<uint16_t>(searchText.length - 1));
        } else if (code == keyEnter) {
            if (searchText.length >= 2) return true;
        } else if (code == 0) {
            platform::readKey();  // the scan code of an extended key
        } else {
            searchText.append(static_cast<char>(code));
        }
    }
}

// Only the last search's hits are written: entries are filled nowhere else, so those behind
// them are empty already, and a table no search has filled yet costs no memory at all.
void emptyResultTable() {
    for (int16_t i = 0; i < hitCount; ++i) {
        resultTable.author[i].clear();
        resultTable.name[i].clear();
        resultTable.title[i].clear();
        resultTable.discCode[i] = discCodeNone;
    }
}

int16_t percentOf(int16_t lineCounter) { return static_cast<int16_t>((static_cast<int32_t>(lineCounter) + 61) / 122); }

void showProgress(int16_t lineCounter) {
    const int16_t percent = percentOf(lineCounter);
    if (percent != lastShownPercent) writeAt(39, 10, lightGreen, greyGreen, numberText(percent));
    if (hitCount != lastShownCount) writeAt(60, 10, lightGreen, greyGreen, numberText(hitCount));
    lastShownPercent = percent;
    lastShownCount = hitCount;
}

// How many lines after this one show its percentage again: up to the line where the next
// one begins, and no further than line 32,767, after which the counter turns negative. The
// division rounds toward zero, so a negative percentage ends at a multiple of 122 less 61.
uint16_t linesAtSamePercent(int16_t lineCounter) {
    const int32_t percent = percentOf(lineCounter);
    const int32_t lastOfPercent = percent < 0 ? percent * 122 - 61 : (percent + 1) * 122 - 62;
    const int32_t last = lastOfPercent < 32767 ? lastOfPercent : 32767;
    return static_cast<uint16_t>(last - lineCounter);
}

// The figures of the lines passed, in turn; the lines that would draw nothing, as their
// figures are those of the line before, are only counted.
void showLinesPassed(int16_t& lineCounter, platform::ByteCount lines) {
    while (lines > 0) {
        showProgress(++lineCounter);
        --lines;
        uint16_t unchanged = linesAtSamePercent(lineCounter);
        if (unchanged > lines) unchanged = lines;
        lineCounter = static_cast<int16_t>(lineCounter + unchanged);
        lines -= unchanged;
    }
}

}  // namespace

// Only a line that holds the text becomes a Text; the lines between are counted, and their
// figures shown as a line-by-line scan would show them.
void scanCatalogue(const Text& text) {
    rewindCatalogue();
    emptyResultTable();
    writeAt(18, 10, white, greyGreen, "Recherche en cours...   %   Occurence(s):     ");
    SoughtText sought = soughtTextOf(upperCopy(text));
    int16_t lineCounter = 0;
    hitCount = 0;
    Text line;
    while (!catalogueAtEnd()) {
        platform::ByteCount linesPassed = 0;
        const bool found = findCatalogueLine(sought, linesPassed, line);
        showLinesPassed(lineCounter, linesPassed);
        if (!found) continue;
        showProgress(++lineCounter);
        const int16_t index = hitCount;
        ++hitCount;
        splitCatalogueLine(line, resultTable.author[index], resultTable.name[index], resultTable.title[index]);
        resultTable.discCode[index] = discCodeForLine(lineCounter);
        if (hitCount >= maximumHits) break;
    }
}

int16_t runSearch() {
    drawSearchScreen();
    if (!readSearchText()) return 0;
    scanCatalogue(searchText);
    return hitCount;
}
