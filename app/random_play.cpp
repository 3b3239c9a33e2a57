/*
 * Plays randomly drawn modules from one disc, one after another. The disc is identified once,
 * before the first draw, and every draw then stays within its collections. A drawn line number is
 * turned into a module by reading the catalogue forward from its start, so each round begins with
 * a rewind. Esc is looked for just before each launch, not while the player runs.
 */
#include "app/random_play.h"

#include <stdint.h>

#include "app/catalogue.h"
#include "app/disc_request.h"
#include "app/key_codes.h"
#include "app/player_launch.h"
#include "common/file_exists.h"
#include "display/display_setup.h"
#include "platform/platform.h"

namespace {

struct DrawnLine {
    int16_t number;
    uint16_t collection;
};

// The first collection of the disc in the drive, told by its probe module; -1 when the user
// gave up.
int16_t identifyDisc() {
    for (;;) {
        const int16_t first =
            collectionToldByProbes(collectionFolder, [](const Text& probe) { return fileExists(probe); });
        if (first >= 0) return first;
        const Text message = textOf<255>("Ins\x82rez un CD Mods Quorvista dans le lecteur...");
        if (requestDisc(17, 21, message) == DiscRequestResult::cancelled) return -1;
    }
}

DrawnLine drawFrom(uint16_t collection) {
    const Collection& drawnFrom = collections[collection];
    return {static_cast<int16_t>(drawnFrom.base + 1 + platform::randomBelow(drawnFrom.count)), collection};
}

// Disc 3 holds two collections; a coin picks one, whatever their sizes.
DrawnLine drawLine(uint16_t first) {
    // The bound comes first, because disc 4 is the last row and has none after it to compare.
    const bool twoOnDisc = first + 1 < collectionCount && collections[first + 1].disc == collections[first].disc;
    if (twoOnDisc && platform::randomBelow(2) == 1) return drawFrom(first + 1);
    return drawFrom(first);
}

}  // namespace

void randomPlay() {
    const int16_t first = identifyDisc();
    if (first < 0) return;

    platform::ClockReading now;
    platform::readClock(now);
    platform::seedRandom(now);

    // An empty folder tells launchPlayer that this is random play, so it leaves the CD-ROM drive's
    // current directory alone.
    const Text noFolder;
    for (;;) {
        rewindCatalogue();
        const DrawnLine drawn = drawLine(static_cast<uint16_t>(first));
        Text line;
        // Line numbers start at 1, so at least one line is read, and the last one read is the
        // drawn one.
        for (int16_t read = 0; read < drawn.number; ++read) readCatalogueLine(line);

        Text modulePath;
        modulePath.append(collectionFolder[drawn.collection]);
        modulePath.append(relativeModulePath(line));

        // A waiting key other than Esc is read and dropped, and play goes on.
        if (platform::keyWaiting() && platform::readKey() == keyEsc) {
            restoreDisplay();
            return;
        }
        launchPlayer(noFolder, modulePath);
    }
}
