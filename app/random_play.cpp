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
    uint8_t discCode;
};

// The disc number 1 to 4, or 0 when the user gave up.
uint8_t identifyDisc() {
    for (;;) {
        for (uint16_t i = 0; i < collectionCount; ++i) {
            if (collections[i].probe == nullptr) continue;
            Text probe;
            probe.append(CollectionFolder[i]);
            probe.append(collections[i].probe);
            if (fileExists(probe)) return collections[i].disc;
        }
        const Text message = textOf<255>("Ins\x82rez un CD Mods Quorvista dans le lecteur...");
        if (requestDisc(17, 21, message) == DiscRequestResult::cancelled) return 0;
    }
}

DrawnLine drawFrom(const Collection& collection) {
    return {static_cast<int16_t>(collection.base + 1 + platform::randomBelow(collection.count)), collection.discCode};
}

// Disc 3 holds two collections; a coin picks one, whatever their sizes.
DrawnLine drawLine(uint8_t disc) {
    uint16_t chosen = 0;
    while (collections[chosen].disc != disc) ++chosen;
    const bool twoOnDisc = chosen + 1 < collectionCount && collections[chosen + 1].disc == disc;
    if (twoOnDisc && platform::randomBelow(2) == 1) ++chosen;
    return drawFrom(collections[chosen]);
}

}  // namespace

void randomPlay() {
    const uint8_t disc = identifyDisc();
    if (disc == 0) return;

    platform::ClockReading now;
    platform::readClock(now);
    platform::seedRandom(now);

    const Text noFolder;
    for (;;) {
        rewindCatalogue();
        const DrawnLine drawn = drawLine(disc);
        Text line;
        for (int16_t read = 0; read < drawn.number; ++read) readCatalogueLine(line);

        Text modulePath;
        modulePath.append(collectionFolderFor(drawn.discCode));
        modulePath.append(relativeModulePath(line));

        if (platform::keyWaiting() && platform::readKey() == keyEsc) {
            restoreDisplay();
            return;
        }
        launchPlayer(noFolder, modulePath);
    }
}
