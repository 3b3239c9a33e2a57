#include "app/disc_request.h"

#include "app/browser_state.h"
#include "app/key_codes.h"
#include "cdrom/door.h"
#include "display/screen.h"
#include "platform/platform.h"

namespace {

constexpr int32_t hundredthsPerDay = 8640000;

// The last successful door reading; all zero (a closed door) until one succeeds.
DoorStatusBlock doorStatus = {};

int32_t hundredthsOfDay(const platform::ClockReading& reading) {
    return ((static_cast<int32_t>(reading.hours) * 60 + reading.minutes) * 60 + reading.seconds) * 100 +
           reading.hundredths;
}

}  // namespace

void waitFor(uint8_t seconds, uint8_t hundredths) {
    platform::ClockReading reading;
    platform::readClock(reading);
    const int32_t start = hundredthsOfDay(reading);
    const int32_t target = start + static_cast<int32_t>(seconds) * 100 + hundredths;
    int32_t now = start;
    while (now < target) {
        platform::readClock(reading);
        now = hundredthsOfDay(reading);
        // The time of day starts again at midnight; a reading below the start is the next day.
        if (now < start) now += hundredthsPerDay;
    }
}

DiscRequestResult requestDisc(int16_t column, int16_t row, const Text& message) {
    writeAt(column, row, white, greyGreen, message);
    setDoorLock(cdDrive, false);
    readDoorStatus(cdDrive, doorStatus);
    const bool open = doorOpen(doorStatus);
    if (!open) ejectDisc(cdDrive);
    const uint8_t key = platform::readKey();
    if (open) closeTray(cdDrive);
    if (key == keyEsc) return DiscRequestResult::cancelled;
    waitFor(6, 0);
    return DiscRequestResult::retry;
}
