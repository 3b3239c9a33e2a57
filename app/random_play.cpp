#include "app/random_play.h"

#include <stdint.h>

#include "app/browser_state.h"
#include "app/catalogue.h"
#include "app/disc_request.h"
#include "app/key_codes.h"
#include "app/player_launch.h"
#include "common/file_exists.h"
#include "display/display_setup.h"
#include "platform/platform.h"

namespace {

const char* const probeTexts[4] = {
    ":\\MODULES\\AUTHORS.A-F\\ZOLVIK\\AERODROM.MOD",
    ":\\MODULES\\AUTHORS.G-Q\\PRENTUL\\ART_OF_F.MOD",
    ":\\MODULES\\AUTHORS.R-Z\\KIVEL\\CLOCKWIS.MOD",
    ":\\MODULES\\MISC\\CHIPTUNE.A-F\\22ST_CT_.MOD",
};

struct DrawRange {
    uint8_t discCode;
    int16_t base;
    uint16_t count;
};

const DrawRange authorsAtoF = {1, 0, 2850};
const DrawRange authorsGtoQ = {2, 2850, 3302};
const DrawRange authorsRtoZ = {3, 6152, 2282};
const DrawRange groups = {30, 8434, 1307};
const DrawRange miscellany = {4, 9741, 2497};

struct DrawnLine {
    int16_t number;
    uint8_t discCode;
};

// The disc number 1 to 4, or 0 when the user gave up.
uint8_t identifyDisc() {
    for (;;) {
        for (uint8_t disc = 1; disc <= 4; ++disc) {
            Text probe;
            probe.append(cdDriveLetter());
            probe.append(probeTexts[disc - 1]);
            if (fileExists(probe)) return disc;
        }
        const Text message = textOf<255>("Ins\x82rez un CD Mods Quorvista dans le lecteur...");
        if (requestDisc(17, 21, message) == DiscRequestResult::cancelled) return 0;
    }
}

DrawnLine drawFrom(const DrawRange& range) {
    return {static_cast<int16_t>(range.base + 1 + platform::randomBelow(range.count)), range.discCode};
}

// Disc 3 holds two collections; a coin picks one, whatever their sizes.
DrawnLine drawLine(uint8_t disc) {
    switch (disc) {
        case 1: return drawFrom(authorsAtoF);
        case 2: return drawFrom(authorsGtoQ);
        case 3: return drawFrom(platform::randomBelow(2) == 0 ? authorsRtoZ : groups);
        default: return drawFrom(miscellany);
    }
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
