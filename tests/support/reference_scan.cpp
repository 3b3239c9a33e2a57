/*
 * Searches the catalogue in the plainest way, as a yardstick for the real scan. referenceScan
 * reads a line, draws the progress, then tests the line and stores a hit in the shared resultTable
 * and hitCount. The order of those steps shows in what reaches the screen.
 */
#include "tests/support/reference_scan.h"

#include "app/catalogue.h"
#include "app/result_table.h"
#include "common/number_text.h"
#include "common/upper_copy.h"
#include "display/screen.h"

namespace testing_support {

namespace {

// Kept between scans, so the first line of a new scan redraws a figure only if it differs from the
// last one shown.
int16_t lastShownPercent = 0;
int16_t lastShownCount = 0;

void emptyResultTable() {
    for (int16_t i = 0; i < resultTableSize; ++i) {
        resultTable.author[i].clear();
        resultTable.name[i].clear();
        resultTable.title[i].clear();
        resultTable.discCode[i] = discCodeNone;
    }
}

// Upper case copies compared at every position of the line.
bool lineContains(const Text& line, const Text& upperText) {
    // An empty search text passes this test and matches at the first position, so it hits every
    // line.
    if (line.length < upperText.length) return false;
    const Text upperLine = upperCopy(line);
    for (int start = 0; start + upperText.length <= upperLine.length; ++start) {
        bool equal = true;
        for (int i = 0; i < upperText.length && equal; ++i) equal = upperLine.chars[start + i] == upperText.chars[i];
        if (equal) return true;
    }
    return false;
}

void showProgress(int16_t lineCounter) {
    const int16_t percent = static_cast<int16_t>((static_cast<int32_t>(lineCounter) + 61) / 122);
    if (percent != lastShownPercent) writeAt(39, 10, lightGreen, greyGreen, numberText(percent));
    if (hitCount != lastShownCount) writeAt(60, 10, lightGreen, greyGreen, numberText(hitCount));
    lastShownPercent = percent;
    lastShownCount = hitCount;
}

}  // namespace

void referenceScan(const Text& searchText) {
    rewindCatalogue();
    // Clears what an earlier search left, since this one fills just the entries it finds.
    emptyResultTable();
    writeAt(18, 10, white, greyGreen, "Recherche en cours...   %   Occurence(s):     ");
    const Text upperText = upperCopy(searchText);
    int16_t lineCounter = 0;
    hitCount = 0;
    Text line;
    while (!catalogueAtEnd()) {
        ++lineCounter;
        readCatalogueLine(line);
        // Drawn before the line is tested, so a hit shows in the count when the next line is read;
        // one on the last line read is not drawn.
        showProgress(lineCounter);
        if (lineContains(line, upperText)) {
            const int16_t index = hitCount;
            ++hitCount;
            splitCatalogueLine(line, resultTable.author[index], resultTable.name[index], resultTable.title[index]);
            resultTable.discCode[index] = discCodeForLine(lineCounter);
        }
        if (hitCount >= maximumHits) break;
    }
}

}  // namespace testing_support
